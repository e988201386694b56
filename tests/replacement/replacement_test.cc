// The real program replacing files on the real host, where the kernel
// decides: system calls made to fail or interrupted at each step of an
// in-place write (strace), links swapped under a run by another user,
// runs racing on one file, access control lists, extended attributes,
// other users' leftovers and a memory limit at the start. Rows that need
// root, a tool or a file system feature that is missing skip with why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/spawned.h"

namespace syllabra {
namespace {

const std::string kProgram = COMPILE_PROGRAM;

const std::string kSource = "(A)NODE=AE\r\n";

// Longer than any run here takes, held calls included: a run still going
// then is killed, and the row fails rather than hangs.
constexpr std::chrono::seconds kLongestRun{60};

// Under the sanitizers their runtime makes the calls that a row makes fail.
bool StraceWorks() {
#ifdef COMPILE_UNDER_SANITIZERS
  return false;
#endif
  return StraceInjects();
}

bool IsRoot() { return ::geteuid() == 0; }

// Whether the process `pid` comes to sleep in an open (a FIFO's, for a
// writer to come) within a few seconds: a reader of a FIFO counts as one
// from then on.
bool WaitsToOpen(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    const bool sleeping = close != std::string::npos && line.substr(close + 2, 1) == "S";
    if (sleeping && HeldCall(pid) == SYS_openat) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class Replacement : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "replace-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    // Another user's processes must reach the folder in the rows that use one.
    ::chmod(dir_.c_str(), 0755);
    Write("src.exc", kSource);
    // What a plain run makes of it, to compare with.
    ASSERT_EQ(Sh("\"$C\" src.exc reference.exs </dev/null >/dev/null"), 0);
    object_ = Read("reference.exs");
  }
  void TearDown() override {
    Sh("umount -l bound.exs 2>/dev/null; chattr -R -ia . 2>/dev/null; chmod -R u+rwX . "
       "2>/dev/null");
    std::filesystem::remove_all(dir_);
  }

  // Runs `script` in the folder with $C naming the program; gives the
  // exit status, or 128 plus the signal that ended the shell's last command.
  // A script still going after kLongestRun is killed with all it started
  // in its process group (timeout's), and gives 124.
  int Sh(const std::string& script) {
    ::setenv("COMPILE_TEST_SCRIPT", script.c_str(), 1);
    const std::string command =
        "cd '" + dir_ + "' && C='" + kProgram + "' && export C && exec timeout -k 5 " +
        std::to_string(kLongestRun.count()) + " sh -c \"$COMPILE_TEST_SCRIPT\"";
    return ShellStatus(std::system(command.c_str()));
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    if (!in) return "<missing>";
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Runs the program with `args` in the folder, under strace holding its
  // first call of `call` at the call's entry (and failing every call of
  // `also_failing` with EINVAL); once /proc shows it held there, runs
  // `meanwhile`, which must be done while the run is still held. Gives the
  // run's exit status.
  int RunHeld(const std::vector<std::string>& args, const char* call, long number,
              const std::string& meanwhile, const std::string& also_failing = {}) {
    std::vector<std::string> words = {"strace", "-f", "-o", "/dev/null"};
    std::string traced = call;
    if (!also_failing.empty()) {
      words.insert(words.end(), {"-e", "inject=" + also_failing + ":error=EINVAL"});
      traced += "," + also_failing;
    }
    words.insert(words.end(),
                 {"-e", "trace=" + traced, "-e",
                  std::string("inject=") + call + ":delay_enter=3000000:when=1", "--", kProgram});
    words.insert(words.end(), args.begin(), args.end());
    Spawned tracer(dir_, words, "", "err.txt");
    // Polled, not slept on: the run is looked at until it is held.
    pid_t run = 0;
    bool held = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!held && std::chrono::steady_clock::now() < deadline) {
      run = ChildRunning(tracer.pid(), kProgram);
      held = run != 0 && HeldCall(run) == number;
      if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(held) << "the run was never held in " << call;
    if (held) {
      Sh(meanwhile);
      EXPECT_EQ(HeldCall(run), number) << "the run went on before the change was made";
    }
    return ShellStatus(tracer.Wait(kLongestRun));
  }

  std::set<std::string> Temporaries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".compile-")) names.insert(name);
    }
    return names;
  }

  std::string dir_;
  std::string object_;
};

// An existing file with a second link is written in place: a failure, or
// an interrupt, at any step leaves the whole old content or the whole new
// one, never a mix and never a cut.
TEST_F(Replacement, InPlaceEachStepFailingOrInterruptedLeavesOldOrNewWhole) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string old_content(100000, 'o');
  struct Row {
    const char* injection;
    bool fails;  // the run reports the failure; else it ends by the signal
  };
  const Row rows[] = {
      {"flock:error=EIO", true},          {"pread64:error=EIO", true},
      {"pwrite64:error=EIO", true},       {"pwrite64:error=ENOSPC", true},
      {"ftruncate:error=EIO", true},      {"fsync:error=EIO", true},
      {"pwrite64:signal=SIGTERM", false}, {"ftruncate:signal=SIGTERM", false},
      {"fsync:signal=SIGINT", false},     {"ftruncate:signal=SIGHUP", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.injection);
    Write("obj.exs", old_content);
    Sh("rm -f copy.exs && ln obj.exs copy.exs");
    const int status = Sh(std::string("strace -f -o /dev/null -e inject=") + row.injection +
                          ":when=1 \"$C\" src.exc obj.exs </dev/null >out.txt 2>err.txt");
    const std::string after = Read("copy.exs");
    if (row.fails) {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(after, old_content) << "every old byte is put back";
    } else {
      // The signal waits until the file is whole again.
      EXPECT_TRUE(after == object_ || after == old_content) << after.size() << " bytes";
    }
    EXPECT_EQ(Read("obj.exs"), after) << "still one file";
    EXPECT_TRUE(Temporaries().empty());
  }
}

// A source with a second link is written in place. Killed at any call of
// that write, it is left the old text or the new one, whole, or a mix with
// the journal of the old text beside it; the next run that touches it puts
// the old text back, and leaves no journal.
TEST_F(Replacement, AKillAtAnyCallOfAnInPlaceWriteLeavesAWayBack) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string old_source = "(a)b= ae\r\n";
  const std::string new_source = "(A)B=AE\r\n";
  const char* const calls[] = {"flock:when=1",     "pread64:when=1", "pwrite64:when=1",
                               "fsync:when=1",     "linkat:when=1",  "renameat2:when=1",
                               "fsync:when=2",     "pread64:when=2", "pwrite64:when=2",
                               "ftruncate:when=1", "fsync:when=3",   "unlinkat:when=1"};
  const auto journal = [this] { return Sh("ls -a | grep -q '^\\.compile-journal-'") == 0; };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    Sh("rm -f src.exc link.exc .compile-*");
    Write("src.exc", old_source);
    ASSERT_EQ(Sh("ln src.exc link.exc"), 0);
    EXPECT_EQ(Sh(std::string("strace -f -o /dev/null -e inject=") +
                 std::string(call).insert(std::string(call).find(':'), ":signal=SIGKILL") +
                 " \"$C\" --format src.exc </dev/null >/dev/null 2>&1"),
              128 + SIGKILL);
    const std::string after = Read("src.exc");
    EXPECT_TRUE(after == old_source || after == new_source || journal()) << after;
    EXPECT_EQ(Sh("\"$C\" --check --fix src.exc </dev/null >/dev/null 2>&1"), 0);
    const std::string restored = Read("src.exc");
    EXPECT_TRUE(restored == old_source || restored == new_source) << restored;
    EXPECT_EQ(Read("link.exc"), restored) << "still one file";
    EXPECT_FALSE(journal());
  }
}

TEST_F(Replacement, InPlaceRefusesAFileTooLargeToHoldBack) {
  const std::string big(5000000, 'b');
  Write("big.exs", big);
  Sh("ln big.exs other.exs");
  EXPECT_EQ(Sh("\"$C\" src.exc big.exs </dev/null >out.txt 2>err.txt"), 2);
  EXPECT_EQ(Read("other.exs"), big);
  EXPECT_NE(Read("err.txt").find("too large"), std::string::npos) << Read("err.txt");
}

// Three runs at once on one file with a second link: they follow one
// another, and the file ends as exactly one run's output.
TEST_F(Replacement, ConcurrentRunsInPlaceLeaveOneRunsOutput) {
  std::string long_source;
  for (int i = 0; i < 800; ++i) long_source += "(A)NODE" + std::to_string(i) + "=AE N OW D\r\n";
  Write("long.exc", long_source);
  Write("short.exc", "(B)=B IY\r\n");
  Write("obj.exs", "old");
  Sh("ln obj.exs copy.exs");
  std::set<std::string> outputs;
  for (const char* source : {"src.exc", "long.exc", "short.exc"}) {
    ASSERT_EQ(Sh(std::string("\"$C\" ") + source + " alone.exs </dev/null >/dev/null"), 0);
    outputs.insert(Read("alone.exs"));
  }
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(
        Sh("for s in src long short; do timeout 60 \"$C\" $s.exc obj.exs </dev/null >/dev/null & "
           "done; wait"),
        0);
    EXPECT_EQ(outputs.count(Read("copy.exs")), 1u);
  }
}

// Compiled bytes never take a source's place, whatever name leads there.
TEST_F(Replacement, NoSourceIsWrittenThroughAnyLink) {
  struct Row {
    const char* name;
    const char* setup;
    const char* object;
  };
  const Row rows[] = {
      {"a hard link", "ln other.exc other.exs", "other.exs"},
      {"a symbolic link to a hard link", "ln other.exc hard.exs && ln -s hard.exs soft.exs",
       "soft.exs"},
      {"a symbolic link named .exc", "ln -s other.exc link.exc", "link.exc"},
      {"the source itself by a hard link", "ln src.exc mine.exs", "mine.exs"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Write("other.exc", "(X)Y=AE\r\n");
    ASSERT_EQ(Sh(row.setup), 0);
    EXPECT_EQ(Sh(std::string("\"$C\" src.exc ") + row.object + " </dev/null >out.txt 2>/dev/null"),
              2);
    EXPECT_NE(Read("out.txt").find("Fatal error 75"), std::string::npos);
    EXPECT_EQ(Read("other.exc"), "(X)Y=AE\r\n");
    EXPECT_EQ(Read("src.exc"), kSource);
    Sh("rm -f other.exs hard.exs soft.exs link.exc mine.exs");
  }
}

TEST_F(Replacement, NoSourceIsWrittenThroughABindMount) {
  if (!IsRoot()) GTEST_SKIP() << "a bind mount needs root";
  Write("other.exc", "(X)Y=AE\r\n");
  Write("bound.exs", "");
  if (Sh("mount --bind other.exc bound.exs 2>/dev/null") != 0) {
    GTEST_SKIP() << "this machine allows no mounts";
  }
  EXPECT_EQ(Sh("\"$C\" src.exc bound.exs </dev/null >/dev/null 2>&1"), 2);
  Sh("umount bound.exs");
  EXPECT_EQ(Read("other.exc"), "(X)Y=AE\r\n");
}

// Another user flips a name in a shared folder between a file and a link to
// a file of root's: root's runs never write through that link.
TEST_F(Replacement, ALinkSwappedInBySomeoneElseInASharedFolderIsNeverFollowed) {
  if (!IsRoot() || !HaveTool("setpriv")) GTEST_SKIP() << "needs root and setpriv for a second user";
  Write("victim", "precious");
  ASSERT_EQ(Sh("mkdir -m 1777 shared"), 0);
  const std::string flips =
      "while [ ! -e stop ]; do echo x > shared/.r; "
      "mv -f shared/.r shared/evil.exs; ln -sf " +
      dir_ + "/victim shared/.s; mv -f shared/.s shared/evil.exs; done";
  Spawned flipper(
      dir_, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c", flips},
      "flipper.log", "");
  // The name is the other user's before root's first run.
  Sh("for i in $(seq 100); do [ -e shared/evil.exs ] && break; sleep 0.02; done");
  int refused = 0;
  for (int round = 0; round < 200; ++round) {
    refused += Sh("\"$C\" src.exc shared/evil.exs </dev/null >/dev/null 2>&1") == 2;
  }
  Sh("touch stop");
  EXPECT_EQ(ShellStatus(flipper.Wait(kLongestRun)), 0);
  EXPECT_EQ(Read("victim"), "precious");
  EXPECT_GT(refused, 0) << "the link was seen and refused " << Read("flipper.log");
}

// In a shared sticky folder root writes no file of another user's, no
// FIFO of another user's even when it has a reader, and no file with a
// second link (one planted while fs.protected_hardlinks was 0 stays after
// it is set back): the kernel's protections judge only files being
// created, and these are opened as they stand.
TEST_F(Replacement, RootWritesNoTrapInASharedFolder) {
  if (!IsRoot() || !HaveTool("setpriv")) GTEST_SKIP() << "needs root and setpriv for a second user";
  const std::string nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  Write("victim", "precious");
  ASSERT_EQ(Sh("chmod 600 victim && mkdir -m 1777 shared && ln victim shared/linked.exs"), 0);
  ASSERT_EQ(Sh(nobody + "sh -c 'echo theirs > shared/theirs.exs; mkfifo shared/pipe.exs'"), 0);
  Spawned reader(dir_,
                 {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                  "exec cat shared/pipe.exs > shared/got"},
                 "", "");
  ASSERT_TRUE(WaitsToOpen(reader.pid())) << "the reader never opened the FIFO";
  for (const char* object : {"shared/linked.exs", "shared/theirs.exs", "shared/pipe.exs"}) {
    SCOPED_TRACE(object);
    EXPECT_EQ(
        Sh(std::string("timeout 10 \"$C\" src.exc ") + object + " </dev/null >/dev/null 2>err.txt"),
        2);
    EXPECT_NE(Read("err.txt").find("in the shared folder"), std::string::npos) << Read("err.txt");
  }
  // The reader is let go by a writer of its own, once it reads.
  Sh("timeout 10 sh -c 'echo done > shared/pipe.exs'");
  EXPECT_EQ(ShellStatus(reader.Wait(kLongestRun)), 0);
  EXPECT_EQ(Read("victim"), "precious");
  EXPECT_EQ(Read("shared/theirs.exs"), "theirs\n");
  EXPECT_EQ(Read("shared/got"), "done\n") << "nothing of root's reached the FIFO";
  // A second user in the same folder: root's file there is the folder
  // owner's, and is written; a third user's is not.
  ASSERT_EQ(Sh("echo roots > shared/roots.exs && chmod 666 shared/roots.exs && "
               "echo third > shared/third.exs && chown 65533 shared/third.exs && "
               "chmod 666 shared/third.exs && chmod 755 . && chmod 644 src.exc"),
            0);
  EXPECT_EQ(Sh(nobody + "\"$C\" src.exc shared/roots.exs </dev/null >/dev/null 2>err.txt"), 0)
      << Read("err.txt");
  EXPECT_EQ(Read("shared/roots.exs"), object_);
  EXPECT_EQ(Sh(nobody + "\"$C\" src.exc shared/third.exs </dev/null >/dev/null 2>err.txt"), 2);
  EXPECT_EQ(Read("shared/third.exs"), "third\n");
}

// The replaced file keeps its access control list and its extended
// attributes; a new file gets the folder's default list.
TEST_F(Replacement, AccessControlListsAndAttributesAreKept) {
  if (!HaveTool("setfacl") || !HaveTool("getfacl") || !HaveTool("setfattr") ||
      !HaveTool("getfattr")) {
    GTEST_SKIP() << "needs acl and attr";
  }
  Write("obj.exs", "old");
  if (Sh("setfacl -m u:nobody:rw,g::r obj.exs 2>/dev/null && "
         "setfattr -n user.note -v keep obj.exs 2>/dev/null") != 0) {
    GTEST_SKIP() << "this file system keeps no access control lists or user attributes";
  }
  ASSERT_EQ(Sh("getfacl -c obj.exs > acl.before"), 0);
  EXPECT_EQ(Sh("\"$C\" src.exc obj.exs </dev/null >/dev/null"), 0);
  EXPECT_EQ(Read("obj.exs"), object_);
  ASSERT_EQ(Sh("getfacl -c obj.exs > acl.after"), 0);
  EXPECT_EQ(Read("acl.after"), Read("acl.before"));
  EXPECT_EQ(Sh("getfattr --only-values -n user.note obj.exs > note"), 0);
  EXPECT_EQ(Read("note"), "keep");

  ASSERT_EQ(Sh("mkdir sub && setfacl -d -m u:nobody:rw sub"), 0);
  EXPECT_EQ(Sh("\"$C\" src.exc sub/new.exs </dev/null >/dev/null"), 0);
  ASSERT_EQ(Sh("getfacl -c sub/new.exs > acl.new"), 0);
  EXPECT_NE(Read("acl.new").find("user:nobody:rw-"), std::string::npos) << Read("acl.new");
}

// The chattr flags of the replaced file are the new file's too; an
// immutable or append-only file is refused with its flag named.
TEST_F(Replacement, ChattrFlagsAreKeptAndImmutableFilesRefused) {
  if (!HaveTool("chattr") || !HaveTool("lsattr")) GTEST_SKIP() << "needs chattr and lsattr";
  Write("obj.exs", "old");
  if (Sh("chattr +d +A obj.exs 2>/dev/null") != 0) {
    GTEST_SKIP() << "this file system keeps no chattr flags";
  }
  ASSERT_EQ(Sh("lsattr obj.exs | cut -d' ' -f1 > flags.before && ls -i obj.exs > inode.before"), 0);
  EXPECT_EQ(Sh("\"$C\" src.exc obj.exs </dev/null >/dev/null"), 0);
  EXPECT_EQ(Read("obj.exs"), object_);
  ASSERT_EQ(Sh("lsattr obj.exs | cut -d' ' -f1 > flags.after && ls -i obj.exs > inode.after"), 0);
  EXPECT_EQ(Read("flags.after"), Read("flags.before"));
  EXPECT_NE(Read("inode.after"), Read("inode.before")) << "a new file took the name";
  const struct {
    const char* flag;
    const char* words;
  } refused[] = {{"i", "immutable (chattr +i)"}, {"a", "append-only (chattr +a)"}};
  for (const auto& row : refused) {
    SCOPED_TRACE(row.flag);
    Write("locked.exs", "old");
    ASSERT_EQ(Sh(std::string("chattr +") + row.flag + " locked.exs"), 0);
    EXPECT_EQ(Sh("\"$C\" src.exc locked.exs </dev/null >/dev/null 2>err.txt"), 2);
    EXPECT_NE(Read("err.txt").find(row.words), std::string::npos) << Read("err.txt");
    Sh(std::string("chattr -") + row.flag + " locked.exs");
    EXPECT_EQ(Read("locked.exs"), "old");
  }
}

// What the host answers in words is reported in them, and what it cannot
// do is gone round where that loses nothing.
TEST_F(Replacement, HostAnswersAtTheEdges) {
  // A pipe behind /proc/self/fd is written as it stands, as cp does.
  Sh("ln -s /proc/self/fd/3 fd3.exs");
  EXPECT_EQ(Sh("\"$C\" src.exc fd3.exs 3>&1 >/dev/null </dev/null | cat > piped"), 0);
  EXPECT_EQ(Read("piped"), object_);
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  // A file system without chmod: the file is written in place instead.
  Write("obj.exs", "old");
  EXPECT_EQ(Sh("strace -f -o /dev/null -e inject=fchmod:error=ENOSYS \"$C\" src.exc obj.exs "
               "</dev/null >/dev/null 2>&1"),
            0);
  EXPECT_EQ(Read("obj.exs"), object_);
  // A new file that cannot take its name is a file not created.
  Write("obj.exs", "old");
  EXPECT_EQ(Sh("strace -f -o /dev/null -e inject=renameat,renameat2:error=ENOENT \"$C\" src.exc "
               "obj.exs </dev/null >out.txt 2>/dev/null"),
            2);
  EXPECT_NE(Read("out.txt").find("Fatal error 75: Could not create object file."),
            std::string::npos)
      << Read("out.txt");
  EXPECT_EQ(Read("obj.exs"), "old");
  EXPECT_TRUE(Temporaries().empty());
}

// A file system that neither renames without replacing nor links (fusefat),
// made by failing those calls: a new object takes its name by a claim, then
// a rename over it, or, where even the rename fails, by writing the claim.
// A kill between the claim and the rename leaves the empty claim, which
// the next run replaces.
TEST_F(Replacement, ANewFileWhereTheFileSystemNamesNoneWithoutReplacing) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  // The first link names the unnamed new file; the second is the one a
  // file system without hard links refuses.
  const std::string fusefat =
      "strace -f -o /dev/null -e inject=renameat2:error=EINVAL -e "
      "inject=linkat:error=EPERM:when=2 ";
  struct Row {
    const char* name;
    const char* more;
  };
  const Row rows[] = {{"renamed over the claim", ""},
                      {"the claim written", "-e inject=renameat:error=EPERM "}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sh("rm -f new.exs");
    EXPECT_EQ(Sh(fusefat + row.more + "\"$C\" src.exc new.exs </dev/null >/dev/null 2>err.txt"), 0)
        << Read("err.txt");
    EXPECT_EQ(Read("new.exs"), object_);
    EXPECT_TRUE(Temporaries().empty());
  }
  Sh("rm -f new.exs");
  EXPECT_EQ(Sh(fusefat + "-e inject=renameat:signal=SIGKILL \"$C\" src.exc new.exs </dev/null "
                         ">/dev/null 2>&1"),
            128 + SIGKILL);
  EXPECT_EQ(Read("new.exs"), "") << "the empty claim";
  EXPECT_EQ(Sh("\"$C\" src.exc new.exs </dev/null >/dev/null 2>&1"), 0);
  EXPECT_EQ(Read("new.exs"), object_);
  EXPECT_TRUE(Temporaries().empty()) << "the next run removed the killed run's temporary";
}

// Leftovers of killed runs are removed; nothing that a live run holds, that
// is another user's or that has a second link is touched, even by root.
TEST_F(Replacement, CleanupRemovesOnlyAbandonedTemporariesOfItsOwn) {
  if (!HaveTool("flock")) GTEST_SKIP() << "needs flock";
  Write("obj.exs", "old");
  Write(".compile-1-0", "left by a killed run");
  Write(".compile-999999999-0", "a name whose process number no system has");
  Write(".compile-2-0", "held by a live run");
  Write(".compile-3-0", "with a second link");
  Sh("ln .compile-3-0 kept");
  // Names that only begin like a temporary's are a user's files.
  const std::set<std::string> users = {".compile-notes.txt", ".compile-settings.json", ".compile-",
                                       ".compile-5", ".compile-6-0.bak"};
  for (const std::string& name : users) Write(name, "a user's file");
  Sh("(flock .compile-2-0 sleep 3 >/dev/null 2>&1 &) ; sleep 0.3");
  std::set<std::string> expected = {".compile-2-0", ".compile-3-0"};
  expected.insert(users.begin(), users.end());
  if (IsRoot()) {
    Write(".compile-4-0", "another user's");
    Sh("chown 65534:65534 .compile-4-0");
    expected.insert(".compile-4-0");
  }
  EXPECT_EQ(Sh("\"$C\" src.exc obj.exs </dev/null >/dev/null"), 0);
  EXPECT_EQ(Temporaries(), expected);
}

// An editor saves the source while a rewrite is held at the moment of its
// replacement, by rename or by truncating and writing, where the file
// system exchanges and where it refuses to: the save is never lost, and
// the run says why it wrote nothing.
TEST_F(Replacement, AnEditorsSaveAtTheReplacementIsNeverLost) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string saved = "(c)d=ae\r\n";
  const struct Save {
    const char* name;
    const char* script;
  } saves[] = {
      {"by rename", "printf '(c)d=ae\\r\\n' > .save && mv .save src.exc"},
      {"by truncating and writing", "printf '(c)d=ae\\r\\n' > src.exc"},
  };
  const struct Tool {
    std::vector<std::string> args;
    std::string source;  // a text it changes
  } tools[] = {{{"--format", "src.exc"}, "(a)b=ae\r\n"},
               {{"--check", "--fix", "src.exc"}, "(a)b=ta\r\n"}};
  // Held at the exchange; or, where the exchange fails, at the last look
  // at the file before the rename (its first pread).
  const struct Hold {
    const char* name;
    const char* call;
    long number;
    const char* failing;
  } holds[] = {{"exchanged", "renameat2", SYS_renameat2, ""},
               {"renamed where no exchange is made", "pread64", SYS_pread64, "renameat2"}};
  for (const Hold& hold : holds) {
    for (const Tool& tool : tools) {
      for (const Save& save : saves) {
        SCOPED_TRACE(tool.args[1] + ", saved " + save.name + ", " + hold.name);
        Write("src.exc", tool.source);
        EXPECT_EQ(RunHeld(tool.args, hold.call, hold.number, save.script, hold.failing), 2);
        EXPECT_EQ(Read("src.exc"), saved);
        EXPECT_NE(Read("err.txt").find("since it was read"), std::string::npos) << Read("err.txt");
        EXPECT_TRUE(Temporaries().empty());
      }
    }
  }
}

// A source removed or renamed while the rewrite is held at its replacement
// is not made again.
TEST_F(Replacement, ASourceGoneDuringARewriteIsNotMadeAgain) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  for (const char* away : {"rm src.exc", "mv src.exc moved.exc"}) {
    for (const char* tool : {"--format", "--fix"}) {
      SCOPED_TRACE(std::string(tool) + ", " + away);
      const std::string old_source = tool == std::string("--fix") ? "(a)b=ta\r\n" : "(a)b=ae\r\n";
      Write("src.exc", old_source);
      const std::vector<std::string> args =
          tool == std::string("--fix") ? std::vector<std::string>{"--check", "--fix", "src.exc"}
                                       : std::vector<std::string>{"--format", "src.exc"};
      EXPECT_EQ(RunHeld(args, "renameat2", SYS_renameat2, away), 2);
      EXPECT_EQ(Read("src.exc"), "<missing>");
      if (std::string(away).starts_with("mv")) {
        EXPECT_EQ(Read("moved.exc"), old_source);
      }
      EXPECT_NE(Read("err.txt").find("gone since it was read"), std::string::npos)
          << Read("err.txt");
      Sh("rm -f moved.exc");
    }
  }
  // A deleted file that is still open, named through /proc (by a link with
  // a dot, so that no extension is added to the name): refused, and no file
  // named after the deleted one is made.
  Write("keep.exc", "(a)b=ae\r\n");
  EXPECT_EQ(Sh("exec 4<keep.exc; rm keep.exc; ln -s /proc/self/fd/4 gone.exc; "
               "\"$C\" --format gone.exc 2>err.txt"),
            2);
  EXPECT_NE(Read("err.txt").find("deleted"), std::string::npos) << Read("err.txt");
  EXPECT_EQ(Sh("ls | grep -q keep"), 1) << "nothing named after the deleted file";
  Sh("rm -f gone.exc");
}

// --format and --check --fix started together on one file: each reads what
// the other wrote, so that both changes are there at the end.
TEST_F(Replacement, AFormatterAndAFixerTogetherKeepBothChanges) {
  // In either order, the first rule formatted and the second fixed.
  const std::set<std::string> both = {"(A)B=AE\r\n(C)D=T A\r\n", "(A)B=AE\r\n(c)d=t a\r\n"};
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Write("src.exc", "(a)b=ae\r\n(c)d=ta\r\n");
    EXPECT_EQ(Sh("timeout 60 \"$C\" --format src.exc 2>>err.txt & "
                 "timeout 60 \"$C\" --check --fix src.exc 2>>err.txt & "
                 "wait %1; a=$?; wait %2; b=$?; [ $a != 2 ] && [ $b != 2 ]"),
              0)
        << Read("err.txt");
    EXPECT_EQ(both.count(Read("src.exc")), 1u) << Read("src.exc");
  }
}

// A FIFO, a device or a folder is no source to rewrite: refused at once,
// before it is read. A FIFO as the object is written when a process reads
// it, and refused at once when none does.
TEST_F(Replacement, AFifoNeverHoldsARun) {
  ASSERT_EQ(Sh("mkfifo fifo.exc fifo.exs && mkdir dir.exc"), 0);
  for (const char* run : {"--format fifo.exc", "--check --fix fifo.exc", "--format /dev/null",
                          "--format dir.exc", "--check --fix dir.exc"}) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Sh(std::string("timeout 10 \"$C\" ") + run + " </dev/null >out.txt 2>err.txt"), 2);
    EXPECT_NE(Read("err.txt").find("only a regular file"), std::string::npos) << Read("err.txt");
  }
  EXPECT_EQ(Sh("timeout 10 \"$C\" src.exc fifo.exs </dev/null >out.txt 2>err.txt"), 2);
  EXPECT_NE(Read("err.txt").find("no process reads"), std::string::npos) << Read("err.txt");
  Spawned reader(dir_, {"cat", "fifo.exs"}, "got", "");
  ASSERT_TRUE(WaitsToOpen(reader.pid())) << "the reader never opened the FIFO";
  EXPECT_EQ(Sh("timeout 10 \"$C\" src.exc fifo.exs </dev/null >/dev/null"), 0);
  EXPECT_EQ(ShellStatus(reader.Wait(kLongestRun)), 0);
  EXPECT_EQ(Read("got"), object_);
}

// Out of memory at any point after the program starts is error 8, reported.
TEST_F(Replacement, OutOfMemoryAtTheStartIsReported) {
#ifdef COMPILE_UNDER_SANITIZERS
  GTEST_SKIP() << "the sanitizers' own memory needs more than any limit here";
#else
  for (int limit = 1000; limit <= 4000; limit += 100) {
    SCOPED_TRACE(limit);
    const int status = Sh("(ulimit -v " + std::to_string(limit) +
                          "; exec \"$C\" src.exc obj.exs </dev/null >out.txt 2>err.txt)");
    EXPECT_NE(status, 128 + SIGABRT) << "no exception escapes";
    if (status == 2) {
      EXPECT_NE(Read("out.txt").find(" ** Fatal error 8: "), std::string::npos);
    }
  }
#endif
}

}  // namespace
}  // namespace syllabra
