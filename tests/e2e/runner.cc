#include "e2e/runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#ifndef COMPILE_BINARY_PATH
#error "COMPILE_BINARY_PATH must name the compile binary built with the tests"
#endif

namespace syllabra::e2e {
namespace {

// A run that takes longer than this is stuck, most likely waiting for input.
constexpr std::chrono::seconds kRunTimeout{60};
// Stdin is written into the pipe before the run starts, so it must fit in
// the pipe's buffer (64 KiB on Linux).
constexpr std::size_t kMaxStdinBytes = 60000;

std::string Replaced(std::string text, const std::string& token, const std::string& value) {
  for (std::size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
  return text;
}

std::string UpperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string WithDirectory(std::string text, const std::string& directory) {
  text = Replaced(std::move(text), kDirUpperToken, UpperCased(directory));
  return Replaced(std::move(text), kDirToken, directory);
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

// Creates every missing directory on the way to `relative`, inside `root`.
void MakeParents(const std::string& root, const std::string& relative) {
  for (std::size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1)) {
    const std::string path = Join(root, relative.substr(0, slash));
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      ADD_FAILURE() << "cannot make directory " << path << ": " << std::strerror(errno);
    }
  }
}

void WriteFile(const std::string& path, const std::string& bytes, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    ADD_FAILURE() << "cannot create " << path << ": " << std::strerror(errno);
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      ADD_FAILURE() << "cannot write " << path << ": " << std::strerror(errno);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // fchmod is not subject to the umask, so the mode is exactly the one asked.
  ::fchmod(fd, static_cast<mode_t>(mode));
  ::close(fd);
}

void Populate(const std::string& root, const Tree& files) {
  std::vector<std::pair<std::string, unsigned>> directory_modes;
  for (const auto& [relative, entry] : files) {
    MakeParents(root, relative);
    const std::string path = Join(root, relative);
    switch (entry.kind) {
      case Entry::Kind::kFile:
        WriteFile(path, entry.bytes, entry.mode);
        break;
      case Entry::Kind::kDirectory:
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
          ADD_FAILURE() << "cannot make directory " << path << ": " << std::strerror(errno);
        }
        directory_modes.emplace_back(path, entry.mode);
        break;
      case Entry::Kind::kSymlink:
        if (::symlink(WithDirectory(entry.bytes, root).c_str(), path.c_str()) != 0) {
          ADD_FAILURE() << "cannot make link " << path << ": " << std::strerror(errno);
        }
        break;
      case Entry::Kind::kHardLink:
        if (::link(Join(root, entry.bytes).c_str(), path.c_str()) != 0) {
          ADD_FAILURE() << "cannot link " << path << ": " << std::strerror(errno);
        }
        break;
    }
  }
  // Last, and deepest first, so that a read-only directory is still filled.
  for (auto it = directory_modes.rbegin(); it != directory_modes.rend(); ++it) {
    ::chmod(it->first.c_str(), static_cast<mode_t>(it->second));
  }
}

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<unreadable: " + std::string(std::strerror(errno)) + ">";
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

void Snapshot(const std::string& directory, const std::string& prefix, Tree& tree) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  for (const std::string& name : names) {
    const std::string path = Join(directory, name);
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;
    const unsigned mode = info.st_mode & 07777;
    if (S_ISDIR(info.st_mode)) {
      tree[relative] = Directory(mode);
      Snapshot(path, relative, tree);
    } else if (S_ISLNK(info.st_mode)) {
      char target[4096];
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
      tree[relative] = Symlink(std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0));
    } else if (S_ISREG(info.st_mode)) {
      tree[relative] = File(ReadWhole(path), mode);
    } else {
      tree[relative] = File("<not a regular file>", mode);
    }
  }
}

// Gives the owner every right on every directory, so that all of it can go.
void MakeRemovable(const std::string& directory) {
  ::chmod(directory.c_str(), 0700);
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> subdirectories;
  while (const dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    const std::string path = Join(directory, name);
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      subdirectories.push_back(path);
    }
  }
  ::closedir(listing);
  for (const std::string& path : subdirectories) MakeRemovable(path);
}

std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The argument vector of the run: the wrapper's words, the binary, the arguments.
std::vector<std::string> CommandWords(const Case& c, const std::string& directory) {
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("COMPILE_WRAPPER"); wrapper != nullptr) {
    words = SplitAtBlanks(wrapper);
  }
  words.insert(words.end(), c.under.begin(), c.under.end());
  words.push_back(BinaryPath());
  for (const std::string& argument : c.args) words.push_back(WithDirectory(argument, directory));
  return words;
}

// Reads both pipes to their ends, or until the deadline passes; closes them.
bool Drain(int stdout_fd, int stderr_fd, std::string& stdout_bytes, std::string& stderr_bytes,
           std::chrono::steady_clock::time_point deadline) {
  pollfd fds[2] = {{stdout_fd, POLLIN, 0}, {stderr_fd, POLLIN, 0}};
  std::string* sinks[2] = {&stdout_bytes, &stderr_bytes};
  int open_count = 0;
  for (const pollfd& p : fds) open_count += p.fd >= 0 ? 1 : 0;
  bool in_time = true;
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      in_time = false;
      break;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[1 << 16];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;  // poll skips a negative descriptor
        --open_count;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  return in_time;
}

// Opens /dev/null on each of descriptors 0 to 2 that is closed, as it is
// when the tests run with standard input closed, so that no pipe of a run
// gets one of them and is then overwritten, or kept as it is and closed on
// exec, by the dup2 calls that set up the run's standard streams.
void FillStandardDescriptors() {
  for (;;) {
    const int fd = ::open("/dev/null", O_RDWR);
    if (fd < 0) return;
    if (fd > STDERR_FILENO) {
      ::close(fd);
      return;
    }
  }
}

int ExitStatus(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

struct Streams {
  int stdin_fd;
  bool stdout_to_dev_full;
  bool stderr_to_stdout;
  std::optional<long> file_size_limit;
  bool non_blocking;
  std::optional<std::pair<unsigned, unsigned>> run_as;
};

// Starts the binary with its working directory, stdin and limits set, and
// collects its output and exit status into `outcome`.
void Execute(const std::vector<std::string>& words, const std::string& directory,
             const Streams& streams, Outcome& outcome) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  int exec_report[2];
  int out[2];
  int err[2];
  if (::pipe2(exec_report, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  const int dev_full = streams.stdout_to_dev_full ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
  const int stdout_target = streams.stdout_to_dev_full ? dev_full : out[1];
  if (streams.non_blocking) {
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    ::fcntl(streams.stdin_fd, F_SETFL, O_NONBLOCK);
  }

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on. A session of its own has no
    // controlling terminal, so nothing of the run can reach a real screen.
    bool ready = ::setsid() >= 0;
    ::umask(022);
    if (streams.file_size_limit) {
      struct sigaction by_default {};
      by_default.sa_handler = SIG_DFL;
      ready = ready && ::sigaction(SIGXFSZ, &by_default, nullptr) == 0;
      const rlimit limit{static_cast<rlim_t>(*streams.file_size_limit),
                         static_cast<rlim_t>(*streams.file_size_limit)};
      ready = ready && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    if (streams.run_as) {
      ready = ready && ::setgroups(0, nullptr) == 0 && ::setgid(streams.run_as->second) == 0 &&
              ::setuid(streams.run_as->first) == 0;
    }
    ready = ready && stdout_target >= 0 && ::dup2(streams.stdin_fd, STDIN_FILENO) >= 0 &&
            ::dup2(stdout_target, STDOUT_FILENO) >= 0 &&
            ::dup2(streams.stderr_to_stdout ? stdout_target : err[1], STDERR_FILENO) >= 0 &&
            ::chdir(directory.c_str()) == 0;
    if (ready) ::execvp(argv[0], argv.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(exec_report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(exec_report[1]);
  ::close(out[1]);
  ::close(err[1]);
  if (dev_full >= 0) ::close(dev_full);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    ::close(exec_report[0]);
    ::close(out[0]);
    ::close(err[0]);
    return;
  }
  int exec_error = 0;
  const ssize_t got = ::read(exec_report[0], &exec_error, sizeof exec_error);
  ::close(exec_report[0]);
  if (got > 0) {
    ADD_FAILURE() << "cannot run " << words.front() << ": " << std::strerror(exec_error);
  }

  const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  if (!Drain(out[0], err[0], outcome.stdout_bytes, outcome.stderr_bytes, deadline)) {
    ADD_FAILURE() << "the run did not end within " << kRunTimeout.count() << " s";
    // The run leads a session and group of its own: all it started goes too.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  outcome.status = got > 0 ? -1 : ExitStatus(wait_status);
}

// `tree` with no more of the files' modes than `host` keeps. Windows keeps
// no permission bits, only a read-only attribute, which Wine maps to a mode
// without write bits: a file that the Windows build writes is 0666 less the
// umask, whatever mode the file it replaces had. So there a file's mode
// counts only as read-only or not.
Tree AsKeptBy(Host host, Tree tree) {
  if (host == Host::kPosix) return tree;
  for (auto& [name, entry] : tree) {
    if (entry.kind == Entry::Kind::kFile) entry.mode = (entry.mode & 0222) != 0 ? 0644 : 0444;
  }
  return tree;
}

const char* KindName(Entry::Kind kind) {
  switch (kind) {
    case Entry::Kind::kFile:
      return "file";
    case Entry::Kind::kDirectory:
      return "directory";
    case Entry::Kind::kSymlink:
      return "symlink";
    case Entry::Kind::kHardLink:
      return "hard link";
  }
  return "?";
}

}  // namespace

Host HostUnderTest() {
  const char* name = std::getenv("COMPILE_HOST");
  if (name == nullptr || std::strcmp(name, "") == 0 || std::strcmp(name, "posix") == 0) {
    return Host::kPosix;
  }
  if (std::strcmp(name, "windows") != 0) {
    ADD_FAILURE() << "COMPILE_HOST is \"" << name << "\", neither posix nor windows";
  }
  return Host::kWindows;
}

std::string Words(const std::string& posix, const std::string& windows) {
  return HostUnderTest() == Host::kWindows ? windows : posix;
}

Entry File(std::string bytes, unsigned mode) {
  return Entry{Entry::Kind::kFile, std::move(bytes), mode};
}
Entry Directory(unsigned mode) { return Entry{Entry::Kind::kDirectory, {}, mode}; }
Entry Symlink(std::string target) { return Entry{Entry::Kind::kSymlink, std::move(target), 0}; }
Entry HardLink(std::string existing) {
  return Entry{Entry::Kind::kHardLink, std::move(existing), 0};
}

Tree With(Tree tree, const Tree& changes) {
  for (const auto& [name, entry] : changes) tree[name] = entry;
  return tree;
}

namespace {

Outcome RunCaseOnce(const Case& c) {
  FillStandardDescriptors();
  Outcome outcome;
  // A fixed base without a dot, so that the dot rules of the file names see
  // no dot in the directory part of an absolute name.
  char root_template[] = "/tmp/compile-e2e-XXXXXX";
  const char* root = ::mkdtemp(root_template);
  if (root == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return outcome;
  }
  const std::string root_path = root;
  outcome.directory = Join(root_path, "work");
  ::mkdir(outcome.directory.c_str(), 0755);
  ::chmod(outcome.directory.c_str(), 0755);
  Populate(outcome.directory, c.files);

  if (c.stdin_bytes.size() > kMaxStdinBytes) {
    ADD_FAILURE() << "stdin of " << c.stdin_bytes.size() << " bytes does not fit the pipe";
  }
  int input[2];
  if (::pipe2(input, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return outcome;
  }
  if (c.prepare) c.prepare(outcome.directory);
  if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) {
    MakeRemovable(root_path);
    std::error_code ignored;
    std::filesystem::remove_all(root_path, ignored);
    return outcome;
  }
  const std::string_view pending(c.stdin_bytes.data(),
                                 std::min(c.stdin_bytes.size(), kMaxStdinBytes));
  const int stdin_writer = input[1];
  const auto fill_stdin = [pending, stdin_writer] {
    if (!pending.empty() && ::write(stdin_writer, pending.data(), pending.size()) !=
                                static_cast<ssize_t>(pending.size())) {
      ADD_FAILURE() << "cannot fill the stdin pipe";
    }
    ::close(stdin_writer);
  };
  std::thread late_stdin;
  if (c.non_blocking_streams) {
    late_stdin = std::thread([fill_stdin] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      fill_stdin();
    });
  } else {
    fill_stdin();
  }

  const int from_file =
      c.stdin_path.empty() ? -1 : ::open(c.stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (!c.stdin_path.empty() && from_file < 0) {
    ADD_FAILURE() << "cannot open " << c.stdin_path << ": " << std::strerror(errno);
  }
  std::vector<std::string> words = CommandWords(c, outcome.directory);
  if (c.run_as) {
    // The other user must reach the folder and the binary: a copy of it
    // beside the folder, in a root open to all.
    ::chmod(root_path.c_str(), 0755);
    const std::string copy = Join(root_path, "compile");
    std::error_code failed;
    std::filesystem::copy_file(BinaryPath(), copy, failed);
    if (failed) ADD_FAILURE() << "cannot copy the binary: " << failed.message();
    for (std::string& word : words) {
      if (word == BinaryPath()) word = copy;
    }
  }
  Execute(words, outcome.directory,
          {from_file >= 0 ? from_file : input[0], c.stdout_to_dev_full, c.stderr_to_stdout,
           c.file_size_limit, c.non_blocking_streams, c.run_as},
          outcome);
  if (late_stdin.joinable()) late_stdin.join();
  ::close(input[0]);
  if (from_file >= 0) ::close(from_file);
  if (c.inspect) c.inspect(outcome.directory);
  Snapshot(outcome.directory, "", outcome.files);

  MakeRemovable(root_path);
  std::error_code ignored;
  std::filesystem::remove_all(root_path, ignored);
  return outcome;
}

// Wine's words when a run loses the Wine server, which shuts down a moment
// after its last client: a failure of the machinery, not of the program.
bool LostWineServer(const Outcome& outcome) {
  const std::string& errors = outcome.stderr_bytes;
  const std::size_t client_error = errors.find("wine client error:");
  return client_error != std::string::npos &&
         errors.find("recvmsg: Connection reset by peer", client_error) != std::string::npos;
}

}  // namespace

std::string BinaryPath() {
  const char* from_environment = std::getenv("COMPILE_BINARY");
  const std::string path = from_environment != nullptr && *from_environment != '\0'
                               ? from_environment
                               : COMPILE_BINARY_PATH;
  // The run's working directory is another one, so a relative path must go.
  return std::filesystem::absolute(path).string();
}

std::string ExampleFile(const std::string& name) {
  std::ifstream file(std::string(COMPILE_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

Outcome RunCase(const Case& c) {
  Outcome outcome = RunCaseOnce(c);
  if (!LostWineServer(outcome)) return outcome;
  // Once more; a second loss fails the case, whatever the run gave.
  outcome = RunCaseOnce(c);
  if (LostWineServer(outcome)) {
    ADD_FAILURE() << "the Wine server was lost twice (infrastructure failure)";
  }
  return outcome;
}

void ExpectCase(const Case& c) {
  const Host host = HostUnderTest();
  if (c.only_on.has_value() && *c.only_on != host) GTEST_SKIP() << c.only_on_reason;
  if (!c.root_only_reason.empty() && ::geteuid() != 0) {
    GTEST_SKIP() << "needs the superuser: " << c.root_only_reason;
  }
  const Outcome outcome = RunCase(c);
  if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
  const std::string& directory = outcome.directory;
  EXPECT_EQ(outcome.stdout_bytes, WithDirectory(c.expected_stdout, directory)) << "stdout";
  if (c.expected_stderr.has_value()) {
    EXPECT_EQ(outcome.stderr_bytes, WithDirectory(*c.expected_stderr, directory)) << "stderr";
  } else if (c.expected_status == 0) {
    EXPECT_EQ(outcome.stderr_bytes, "") << "stderr";
  } else {
    // Every failed run says where and why: "place: error: message".
    const std::string first_line = outcome.stderr_bytes.substr(0, outcome.stderr_bytes.find('\n'));
    EXPECT_NE(first_line.find(": error: "), std::string::npos)
        << "stderr: " << outcome.stderr_bytes;
  }
  EXPECT_EQ(outcome.status, c.expected_status) << "exit status";

  Tree expected;
  for (const auto& [name, entry] : c.expected_files.value_or(c.files)) {
    Entry e = entry;
    if (e.kind == Entry::Kind::kSymlink) e.bytes = WithDirectory(e.bytes, directory);
    // Another name of a file is the same regular file again.
    if (e.kind == Entry::Kind::kHardLink) e = expected.at(e.bytes);
    expected[name] = e;
  }
  // Directories named only through their entries' paths are there too.
  for (const auto& [name, entry] : Tree(expected)) {
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      expected.try_emplace(name.substr(0, slash), Directory());
    }
  }
  EXPECT_EQ(Describe(AsKeptBy(host, outcome.files)), Describe(AsKeptBy(host, expected)))
      << "the working directory";
}

std::string Escaped(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\a':
        text += "\\a";
        break;
      case '\\':
        text += "\\\\";
        break;
      default:
        if (byte >= 32 && byte < 127) {
          text += c;
        } else {
          text += "\\x";
          text += kHex[byte >> 4];
          text += kHex[byte & 15];
        }
    }
  }
  return text;
}

std::string Describe(const Tree& tree) {
  std::string text;
  for (const auto& [name, entry] : tree) {
    text += name;
    text += ": ";
    text += KindName(entry.kind);
    if (entry.kind == Entry::Kind::kFile || entry.kind == Entry::Kind::kDirectory) {
      char mode[8];
      std::snprintf(mode, sizeof mode, " %04o", entry.mode);
      text += mode;
    }
    if (entry.kind == Entry::Kind::kFile) {
      text += " \"" + Escaped(entry.bytes) + "\"";
    } else if (entry.kind != Entry::Kind::kDirectory) {
      text += " -> " + entry.bytes;
    }
    text += "\n";
  }
  return text;
}

std::string TestName(const std::string& name) {
  std::string text = name;
  for (char& c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!keep) c = '_';
  }
  return text.empty() ? "_" : text;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string CaseTestName(const ::testing::TestParamInfo<Case>& info) {
  return TestName(info.param.name);
}

}  // namespace syllabra::e2e
