// The real program replacing files on the real host, where the kernel
// decides: system calls made to fail or interrupted at each step of an
// in-place write (strace), links swapped under a run by another user,
// runs racing on one file, access control lists, extended attributes,
// other users' leftovers and a memory limit at the start. Rows that need
// root, a tool or a file system feature that is missing skip with why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kProgram = COMPILE_PROGRAM;

const std::string kSource = "(A)NODE=AE\r\n";

bool Have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Under the sanitizers their runtime makes the calls that a row makes fail.
bool StraceWorks() {
#ifdef COMPILE_UNDER_SANITIZERS
  return false;
#endif
  return Have("strace") &&
         std::system("strace -f -o /dev/null -e inject=fsync:error=EIO:when=1 true 2>/dev/null") ==
             0;
}

bool IsRoot() { return ::geteuid() == 0; }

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
    Sh("umount -l bound.exs 2>/dev/null; chmod -R u+rwX . 2>/dev/null");
    std::filesystem::remove_all(dir_);
  }

  // Runs `script` in the folder with $C naming the program; gives the
  // exit status, or 128 plus the signal that ended the shell's last command.
  int Sh(const std::string& script) {
    const std::string command =
        "cd '" + dir_ + "' && C='" + kProgram + "' && export C && { " + script + "; }";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    if (!in) return "<missing>";
    return {std::istreambuf_iterator<char>(in), {}};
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
    ASSERT_EQ(Sh("for s in src long short; do \"$C\" $s.exc obj.exs </dev/null >/dev/null & "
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
  if (!IsRoot() || !Have("setpriv")) GTEST_SKIP() << "needs root and setpriv for a second user";
  Write("victim", "precious");
  ASSERT_EQ(Sh("mkdir -m 1777 shared"), 0);
  const std::string flipper =
      "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '"
      "while [ ! -e stop ]; do echo x > shared/.r; mv -f shared/.r shared/evil.exs; "
      "ln -sf " +
      dir_ +
      "/victim shared/.s; mv -f shared/.s shared/evil.exs; done' >flipper.log 2>&1 & "
      "echo $! > flipper.pid";
  ASSERT_EQ(Sh(flipper), 0);
  // The name is the other user's before root's first run.
  Sh("for i in $(seq 100); do [ -e shared/evil.exs ] && break; sleep 0.02; done");
  int refused = 0;
  for (int round = 0; round < 200; ++round) {
    refused += Sh("\"$C\" src.exc shared/evil.exs </dev/null >/dev/null 2>&1") == 2;
  }
  Sh("touch stop; wait $(cat flipper.pid) 2>/dev/null; sleep 0.2");
  EXPECT_EQ(Read("victim"), "precious");
  EXPECT_GT(refused, 0) << "the link was seen and refused " << Read("flipper.log");
}

// The replaced file keeps its access control list and its extended
// attributes; a new file gets the folder's default list.
TEST_F(Replacement, AccessControlListsAndAttributesAreKept) {
  if (!Have("setfacl") || !Have("getfacl") || !Have("setfattr") || !Have("getfattr")) {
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

// Leftovers of killed runs are removed; nothing that a live run holds, that
// is another user's or that has a second link is touched, even by root.
TEST_F(Replacement, CleanupRemovesOnlyAbandonedTemporariesOfItsOwn) {
  if (!Have("flock")) GTEST_SKIP() << "needs flock";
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
  Sh("(flock .compile-2-0 sleep 3 &) ; sleep 0.3");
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
