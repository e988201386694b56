// The object file keeps the identity of the file it replaces: a device or a
// FIFO is written as it stands, a second link, the owner and group stay, a
// set-ID bit is never handed on, a dangling link is followed, and no other
// source is ever overwritten. The streams of a run may be non-blocking and
// the size of its files limited.
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

const std::string kOldObject = "the object file of an earlier run, longer than any new one\r";
const Tree kSource = {{"medical.exc", File(MedicalSource())}};
constexpr char kPosixFileKinds[] = "FIFOs, devices, sockets, owners and set-ID bits are POSIX's";
constexpr char kDanglingLink[] =
    "the Windows build follows a link only to a file that exists (Wine shows a dangling POSIX "
    "link as a missing file)";

// A user and group that own nothing of a run's folder.
constexpr unsigned kNobody = 65534;

std::string Object() { return PlainObject(MedicalRules()); }

// `compile medical.exc OBJECT` that succeeds, showing `shown` as the name.
Case Writes(std::string name, std::string object, std::string shown, const Tree& before,
            const Tree& after) {
  return Case(std::move(name))
      .Args({"medical.exc", std::move(object)})
      .Files(With(kSource, before))
      .Stdout(Banner() + MedicalReport("MEDICAL.EXC", shown))
      .Status(0)
      .FilesAfter(With(kSource, after));
}

// The same run refused with error `number` after the report; nothing changes.
Case Refuses(std::string name, std::string object, std::string shown, const Tree& before,
             int number = 75, std::string text = "Could not create object file.") {
  return Case(std::move(name))
      .Args({"medical.exc", std::move(object)})
      .Files(With(kSource, before))
      .Stdout(Banner() + MedicalReport("MEDICAL.EXC", shown) + FatalReport(number, text))
      .Status(2);
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
  return info;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads what the run writes into the FIFO `name`, on a thread of its own
// that gives up after some seconds.
class FifoReader {
 public:
  void Start(const std::string& directory, const std::string& name) {
    const std::string path = directory + "/" + name;
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
    thread_ = std::thread([this, path] {
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd < 0) return;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      bool writer_seen = false;
      while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        ::poll(&entry, 1, 50);
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
          writer_seen = true;
          bytes_.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 && writer_seen) {
          break;  // the writer has closed it
        }
      }
      ::close(fd);
    });
  }
  std::string Finish() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  std::thread thread_;
  std::string bytes_;
};

std::vector<Case> IdentityRows() {
  const std::string object = Object();
  const auto reader = std::make_shared<FifoReader>();
  const auto bound_source = std::make_shared<std::string>();
  return {
      // Another source named as the object, as "compile *.exc" does, is
      // never overwritten, nor one reached through a link; a new one may be
      // made.
      Refuses("object_names_another_source", "other.exc", "OTHER.EXC",
              {{"other.exc", File("(B)=B\r\n")}})
          .Stderr("compile: error: cannot create object file 'other.exc': it is an existing "
                  "source file\n"),
      Refuses("object_names_another_source_in_other_case", "OTHER.Exc", "OTHER.EXC",
              {{"other.exc", File("(B)=B\r\n")}}),
      Refuses("object_links_to_another_source", "link.exs", "LINK.EXS",
              {{"link.exs", Symlink("other.EXC")}, {"other.EXC", File("(B)=B\r\n")}}),
      Writes("new_file_with_the_source_extension", "new.exc", "NEW.EXC", {},
             {{"new.exc", File(object)}}),

      // A dangling link names the file to be made; the link stays.
      Writes("dangling_symlink_is_followed", "out", "OUT.EXS", {{"out.EXS", Symlink("made.bin")}},
             {{"out.EXS", Symlink("made.bin")}, {"made.bin", File(object)}})
          .PosixOnly(kDanglingLink),
      Writes("dangling_symlink_into_a_directory", "out", "OUT.EXS",
             {{"out.EXS", Symlink("real/made.bin")}, {"real", Directory()}},
             {{"out.EXS", Symlink("real/made.bin")}, {"real/made.bin", File(object)}})
          .PosixOnly(kDanglingLink),

      // A second link keeps sharing the file, which is written in place;
      // a shorter new content cuts the old one.
      Writes("hard_link_is_kept", "out", "OUT.EXS",
             {{"first.bin", File(kOldObject, 0640)}, {"out.EXS", HardLink("first.bin")}},
             {{"first.bin", File(object, 0640)}, {"out.EXS", File(object, 0640)}})
          .Inspect([](const std::string& directory) {
            const struct stat a = StatOf(directory + "/out.EXS");
            const struct stat b = StatOf(directory + "/first.bin");
            EXPECT_EQ(a.st_ino, b.st_ino) << "the two names are one file";
            EXPECT_EQ(a.st_nlink, 2u);
          }),

      // A set-ID bit does not pass to the new file.
      Writes("setuid_bit_is_not_handed_on", "out", "OUT.EXS",
             {{"out.EXS", File(kOldObject, 06755)}}, {{"out.EXS", File(object, 0755)}})
          .PosixOnly(kPosixFileKinds),

      // A directory that lets the file be written but takes no new file: the
      // file is written in place (the superuser may add a file anyway).
      Writes("read_only_directory_with_a_writable_file", "locked/out", "LOCKED/OUT.EXS",
             {{"locked", Directory(0555)}, {"locked/out.EXS", File(kOldObject)}},
             {{"locked", Directory(0555)}, {"locked/out.EXS", File(object)}})
          .PosixOnly(kPosixFileKinds),

      // Devices are written, never replaced.
      Writes("symlink_to_dev_null", "null.exs", "NULL.EXS", {{"null.exs", Symlink("/dev/null")}},
             {{"null.exs", Symlink("/dev/null")}})
          .PosixOnly(kPosixFileKinds),
      // NUL is a device, named without a dot: it takes no extension.
      Writes("nul_device", "nul", "NUL", {}, {})
          .WindowsOnly("NUL names the null device on Windows, whatever its extension"),
      Writes("nul_device_with_an_extension", "nul.exs", "NUL.EXS", {}, {})
          .WindowsOnly("NUL names the null device on Windows, whatever its extension"),
      Writes("character_device", "dev.exs", "DEV.EXS", {},
             {{"dev.exs", File("<not a regular file>", 0666)}})
          .Prepare([](const std::string& directory) {
            ASSERT_EQ(::mknod((directory + "/dev.exs").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0)
                << std::strerror(errno);
            ::chmod((directory + "/dev.exs").c_str(), 0666);
          })
          .Inspect([](const std::string& directory) {
            EXPECT_TRUE(S_ISCHR(StatOf(directory + "/dev.exs").st_mode)) << "still a device";
          })
          .RootOnly("mknod of a character device")
          .PosixOnly(kPosixFileKinds),
      Writes("fifo_is_written", "pipe.exs", "PIPE.EXS", {},
             {{"pipe.exs", File("<not a regular file>", 0644)}})
          .Prepare([reader](const std::string& directory) { reader->Start(directory, "pipe.exs"); })
          .Inspect([reader, object](const std::string&) { EXPECT_EQ(reader->Finish(), object); })
          .PosixOnly(kPosixFileKinds),
      // A FIFO or device named without a dot takes no extension: it has
      // none on the synthesizer's own system either.
      Writes("fifo_named_without_a_dot", "pipe", "PIPE", {},
             {{"pipe", File("<not a regular file>", 0644)}})
          .Prepare([reader](const std::string& directory) { reader->Start(directory, "pipe"); })
          .Inspect([reader, object](const std::string&) { EXPECT_EQ(reader->Finish(), object); })
          .PosixOnly(kPosixFileKinds),
      Writes("dev_null_named_without_a_dot", "/dev/null", "/DEV/NULL", {}, {})
          .Inspect([](const std::string&) {
            EXPECT_NE(::access("/dev/null.EXS", F_OK), 0) << "no file beside the device";
          })
          .PosixOnly(kAbsolutePosixPath),
      // A socket cannot be opened as a file.
      Refuses("socket", "sock.exs", "SOCK.EXS", {}, 68, "Disk device unavailable.")
          .FilesAfter(With(kSource, {{"sock.exs", File("<not a regular file>", 0755)}}))
          .Prepare([](const std::string& directory) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = directory + "/sock.exs";
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
                << std::strerror(errno);
            ::close(fd);
            ::chmod(path.c_str(), 0755);
          })
          .PosixOnly(kPosixFileKinds),

      // A file that is a mount point cannot be renamed over: it is written
      // in place. The file mounted there gets the object; the one beneath
      // stays as it was.
      Writes("bind_mounted_file", "out", "OUT.EXS", {{"out.EXS", File(kOldObject)}},
             {{"out.EXS", File(kOldObject)}})
          .Prepare([](const std::string& directory) {
            const std::string mounted = directory + "/../mounted.bin";
            WriteBytes(mounted, "another file\r");
            if (::mount(mounted.c_str(), (directory + "/out.EXS").c_str(), nullptr, MS_BIND,
                        nullptr) != 0) {
              GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
            }
          })
          .Inspect([object](const std::string& directory) {
            ::umount2((directory + "/out.EXS").c_str(), MNT_DETACH);
            EXPECT_EQ(ReadBytes(directory + "/../mounted.bin"), object);
          })
          .RootOnly("mount(2)")
          .PosixOnly(kPosixFileKinds),

      // A user who may write the file but not replace it: in a folder
      // closed to new files, which takes no journal of the old content
      // either, it is refused; in a sticky folder of another owner, where
      // the file of that owner may not be renamed over, it is written in
      // place.
      Refuses("read_only_folder_as_a_user", "locked/out", "LOCKED/OUT.EXS",
              {{"locked", Directory(0555)}, {"locked/out.EXS", File(kOldObject, 0666)}})
          .Stderr("compile: error: cannot create object file 'locked/out.EXS': it can only be "
                  "written in place, and its folder takes no journal of its old content to put "
                  "it back after a crash\n")
          .RunAs(kNobody, kNobody)
          .PosixOnly(kPosixFileKinds),
      Writes("sticky_folder_of_another_owner", "shared/out", "SHARED/OUT.EXS",
             {{"shared", Directory(01777)}, {"shared/out.EXS", File(kOldObject, 0666)}},
             {{"shared", Directory(01777)}, {"shared/out.EXS", File(object, 0666)}})
          .Inspect([](const std::string& directory) {
            EXPECT_EQ(StatOf(directory + "/shared/out.EXS").st_uid, 0u) << "the owner stays";
          })
          .RunAs(kNobody, kNobody)
          .PosixOnly(kPosixFileKinds),

      // The owner and group of a file of another user stay.
      Writes("owner_and_group_are_kept", "out", "OUT.EXS", {{"out.EXS", File(kOldObject)}},
             {{"out.EXS", File(object)}})
          .Prepare([](const std::string& directory) {
            ASSERT_EQ(::chown((directory + "/out.EXS").c_str(), 4321, 4322), 0)
                << std::strerror(errno);
          })
          .Inspect([](const std::string& directory) {
            const struct stat info = StatOf(directory + "/out.EXS");
            EXPECT_EQ(info.st_uid, 4321u);
            EXPECT_EQ(info.st_gid, 4322u);
          })
          .RootOnly("chown to another user")
          .PosixOnly(kPosixFileKinds),
  };
}

class ObjectIdentityTest : public CaseTest {};
TEST_P(ObjectIdentityTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, ObjectIdentityTest, ::testing::ValuesIn(IdentityRows()),
                         CaseTestName);

// A rule for each of 2000 words: the report is longer than a pipe of one
// page, so that writing it finds a non-blocking pipe full.
std::string ManyRules() {
  std::string source;
  for (int i = 0; i < 2000; ++i) source += "(A)NODE=AE\r\n";
  return source;
}

std::vector<Case> StreamRows() {
  const std::string node = PlainObject(std::vector<std::string>(2000, "(A)NODEey;"));
  return {
      // Standard output fills and the run waits for it; standard input has
      // no answer yet and the run waits for it.
      Case("non_blocking_streams_wait")
          .Args({"many.exc"})
          .Stdin("out\n")
          .Files({{"many.exc", File(ManyRules())}})
          .Stdout(Banner() + ObjectPromptAnswered("many.EXS") +
                  Report({"MANY.EXC", ProgressLinesFor(2000), 16000, "OUT.EXS"}))
          .Status(0)
          .FilesAfter({{"many.exc", File(ManyRules())}, {"OUT.EXS", File(node)}})
          .NonBlockingStreams()
          .PosixOnly("Wine's pipes are not the POSIX pipes of the run"),
  };
}

class StreamsTest : public CaseTest {};
TEST_P(StreamsTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, StreamsTest, ::testing::ValuesIn(StreamRows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
