// Real runs of compile with each call it makes to the host failing in turn,
// through the fault shim loaded with LD_PRELOAD. Whatever fails, the run
// ends: with status 2 and a report, the old files byte for byte as they
// were and nothing new beside them, or, where the program could go round
// the failure, exactly as the run without it. An interruption (EINTR), a
// stream that is not ready (EAGAIN) change nothing at all.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kSource = "; medical words\r\n(A)NODE=AE\r\n(PH)ONE=F OW N\r\n";
const std::string kOldObject = "the object file of an earlier run\r";

// The directory a run starts from.
struct Scenario {
  const char* name;
  std::vector<std::string> args;
  std::string keyboard;
  // Files by name, made in this order; a content starting with "=" makes a
  // hard link to the file named after it.
  std::vector<std::pair<std::string, std::string>> files;
};

const Scenario kScenarios[] = {
    // Names found whatever their case: the directory is read.
    {"replaced by rename",
     {"MEDICAL", "OUT"},
     "",
     {{"medical.exc", kSource}, {"out.exs", kOldObject}}},
    // A second link: the old object is overwritten in place.
    {"written in place",
     {"medical", "out"},
     "",
     {{"medical.exc", kSource}, {"out.EXS", kOldObject}, {"other.bin", "=out.EXS"}}},
    {"a new file", {"medical", "out"}, "", {{"medical.exc", kSource}}},
    {"names answered at the prompts",
     {},
     "medical\nout\n",
     {{"medical.exc", kSource}, {"out.EXS", kOldObject}}},
};

struct Outcome {
  int status = -1;
  bool hung = false;
  std::string output;  // standard output and standard error, in that order
  std::map<std::string, std::string> files;
  long mallocs = 0;  // of a traced run: how many times it called malloc
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> Listing(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return files;
}

// Makes a fresh directory from `scenario`; gives it, with the run's folder
// "work" in it.
std::string MakeDirectory(const Scenario& scenario) {
  std::string pattern = (std::filesystem::temp_directory_path() / "host-faults-XXXXXX").string();
  const std::string directory = ::mkdtemp(pattern.data());
  const std::string work = directory + "/work";
  std::filesystem::create_directory(work);
  for (const auto& [name, content] : scenario.files) {
    if (!content.empty() && content[0] == '=') {
      std::filesystem::create_hard_link(work + "/" + content.substr(1), work + "/" + name);
    } else {
      std::ofstream(work + "/" + name, std::ios::binary) << content;
    }
  }
  std::ofstream(directory + "/keyboard", std::ios::binary) << scenario.keyboard;
  return directory;
}

// Runs compile as `scenario` says in `directory`, made by MakeDirectory,
// with the shim set by `environment`; a run that does not end within
// seconds has hung.
Outcome RunIn(const std::string& directory, const Scenario& scenario,
              const std::vector<std::string>& environment) {
  const std::string work = directory + "/work";
  const std::string keyboard = directory + "/keyboard";
  const std::string output = directory + "/output";
  std::filesystem::remove(output);

  std::vector<std::string> words = {COMPILE_PROGRAM};
  words.insert(words.end(), scenario.args.begin(), scenario.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words = {"LD_PRELOAD=" FAULT_SHIM};
  env_words.insert(env_words.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& word : env_words) envp.push_back(word.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(keyboard.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 ||
        ::chdir(work.c_str()) != 0 || ::setsid() < 0) {
      ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Outcome outcome;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      outcome.hung = true;
      ::kill(-pid, SIGKILL);  // the run leads a group of its own
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.output = ReadFile(output);
  outcome.files = Listing(work);
  return outcome;
}

// Runs compile in a fresh directory made from `scenario`, with the shim set
// by `environment`.
Outcome RunCompile(const Scenario& scenario, const std::vector<std::string>& environment) {
  const std::string directory = MakeDirectory(scenario);
  Outcome outcome = RunIn(directory, scenario, environment);
  std::filesystem::remove_all(directory);
  return outcome;
}

// The calls of a clean run, as "name" or "name fd" for reads and writes.
std::vector<std::string> Calls(const Scenario& scenario, Outcome& clean) {
  const std::string trace =
      (std::filesystem::temp_directory_path() / ("host-faults-trace-" + std::to_string(::getpid())))
          .string();
  clean = RunCompile(scenario, {"HOST_FAULT_TRACE=" + trace});
  std::vector<std::string> calls;
  std::istringstream lines(ReadFile(trace));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("malloc ", 0) == 0) {
      clean.mallocs = std::stol(line.substr(7));
    } else {
      calls.push_back(line);
    }
  }
  std::filesystem::remove(trace);
  return calls;
}

// The directory before the run, as Listing shows it.
std::map<std::string, std::string> Before(const Scenario& scenario) {
  std::map<std::string, std::string> files;
  for (const auto& [name, content] : scenario.files) {
    files[name] = content[0] == '=' ? files.at(content.substr(1)) : content;
  }
  return files;
}

std::vector<std::string> Fault(std::size_t n, const std::string& what) {
  return {"HOST_FAULT_AT=" + std::to_string(n), "HOST_FAULT=" + what};
}

bool IsStreamCall(const std::string& call, const char* name, const char* fds) {
  const std::size_t blank = call.find(' ');
  if (call.substr(0, blank) != name || blank == std::string::npos) return false;
  return std::string(fds).find(call.substr(blank + 1)) != std::string::npos;
}

TEST(HostFaults, TheCleanRunsSucceedAndMakeTheCallsThatTheSweepsFail) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    Outcome clean;
    const std::vector<std::string> calls = Calls(scenario, clean);
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_NE(clean.files, Before(scenario));
    EXPECT_GT(calls.size(), 10u) << "the shim sees the program's calls";
  }
}

TEST(HostFaults, EveryFailingCallEndsTheRunWithAReportAndTheOldFilesIntact) {
  for (const Scenario& scenario : kScenarios) {
    Outcome clean;
    const std::vector<std::string> calls = Calls(scenario, clean);
    const std::map<std::string, std::string> before = Before(scenario);
    for (std::size_t n = 0; n < calls.size(); ++n) {
      std::vector<std::string> faults = {"5"};  // EIO
      if (calls[n].rfind("write", 0) == 0 || calls[n].rfind("pwrite", 0) == 0) {
        faults.push_back("zero");
      }
      // A file system that cannot exchange or link, as many FUSE ones.
      if (calls[n] == "renameat2" || calls[n] == "linkat") {
        faults.push_back("22");  // EINVAL
        faults.push_back("1");   // EPERM
      }
      for (const std::string& what : faults) {
        SCOPED_TRACE(std::string(scenario.name) + ": call " + std::to_string(n) + " (" + calls[n] +
                     ") fails with " + what);
        const Outcome run = RunCompile(scenario, Fault(n, what));
        ASSERT_FALSE(run.hung);
        if (run.status == 0) {
          // The program went round the failure (another way to a name).
          EXPECT_EQ(run.output, clean.output);
          EXPECT_EQ(run.files, clean.files);
          continue;
        }
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(" ** Fatal error "), std::string::npos) << run.output;
        EXPECT_EQ(run.files, before);
      }
    }
  }
}

TEST(HostFaults, AnInterruptedCallOrAStreamNotReadyChangesNothing) {
  for (const Scenario& scenario : kScenarios) {
    Outcome clean;
    const std::vector<std::string> calls = Calls(scenario, clean);
    for (std::size_t n = 0; n < calls.size(); ++n) {
      // A directory read is never interrupted.
      std::vector<std::string> faults;
      if (calls[n] != "readdir") faults.push_back("4");  // EINTR
      if (IsStreamCall(calls[n], "read", "0") || IsStreamCall(calls[n], "write", "12")) {
        faults.push_back("11");  // EAGAIN
      }
      for (const std::string& what : faults) {
        SCOPED_TRACE(std::string(scenario.name) + ": call " + std::to_string(n) + " (" + calls[n] +
                     ") fails with " + what);
        const Outcome run = RunCompile(scenario, Fault(n, what));
        ASSERT_FALSE(run.hung);
        EXPECT_EQ(run.status, clean.status);
        EXPECT_EQ(run.output, clean.output);
        EXPECT_EQ(run.files, clean.files);
      }
    }
  }
}

// A write in place that stores only half its bytes, and then a kill: the
// files are left old, or as the clean run leaves them, or beside the
// journal of the old content, which the next run puts back before it
// writes; then all is as after the clean run.
TEST(HostFaults, AShortWriteThenAKillInPlaceLeavesAWayBack) {
  const Scenario& scenario = kScenarios[1];
  ASSERT_EQ(std::string(scenario.name), "written in place");
  Outcome clean;
  const std::vector<std::string> calls = Calls(scenario, clean);
  const std::map<std::string, std::string> before = Before(scenario);
  int writes = 0;
  for (std::size_t n = 0; n < calls.size(); ++n) {
    if (calls[n].rfind("pwrite", 0) != 0) continue;
    ++writes;
    SCOPED_TRACE("call " + std::to_string(n) + " (" + calls[n] + ") stores half and is killed");
    const std::string directory = MakeDirectory(scenario);
    const Outcome killed = RunIn(directory, scenario, Fault(n, "short-kill"));
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    bool journal = false;
    std::map<std::string, std::string> kept;
    for (const auto& [name, content] : killed.files) {
      if (name.rfind(".compile-journal-", 0) == 0) {
        journal = true;
      } else if (name.rfind(".compile-", 0) != 0) {
        kept[name] = content;  // a temporary named at the kill is no file of the user's
      }
    }
    EXPECT_TRUE(kept == before || kept == clean.files || journal);
    const Outcome next = RunIn(directory, scenario, {});
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(next.files, clean.files);
    std::filesystem::remove_all(directory);
  }
  EXPECT_EQ(writes, 2) << "the journal's write and the file's";
}

// Memory that runs out at any allocation, never to come back: once the
// run has begun, it ends with the report of error 8 and its diagnostic, and
// nothing written.
// Only the first allocations, of the C++ runtime and of the host platform
// before the run begins, may still end the process without a report.
TEST(HostFaults, MemoryRunningOutEndsTheRunWithError8) {
  for (const Scenario& scenario : kScenarios) {
    Outcome clean;
    Calls(scenario, clean);
    ASSERT_GT(clean.mallocs, 0) << "the shim sees malloc";
    const std::map<std::string, std::string> before = Before(scenario);
    bool run_began = false;
    for (long n = 0; n < clean.mallocs; ++n) {
      SCOPED_TRACE(std::string(scenario.name) + ": malloc " + std::to_string(n) + " on fails");
      const Outcome run = RunCompile(scenario, {"HOST_FAULT_MALLOC_FROM=" + std::to_string(n)});
      ASSERT_FALSE(run.hung);
      if (run.status == 0) {
        // What failed was only an extra (the removal of what killed runs
        // left), and the run went on.
        EXPECT_EQ(run.output, clean.output);
        EXPECT_EQ(run.files, clean.files);
        continue;
      }
      EXPECT_EQ(run.files, before);
      if (!run_began && run.status == 128 + SIGABRT) {
        EXPECT_EQ(run.output.find(" ** Fatal error "), std::string::npos) << run.output;
        continue;
      }
      run_began = true;
      EXPECT_EQ(run.status, 2) << run.output;
      // The report on standard output, then its diagnostic on standard error,
      // which is the same pipe here: the diagnostic begins a line of its own.
      const std::string report = "\r\n\a ** Fatal error 8: \ncompile: error: out of memory\n";
      EXPECT_TRUE(run.output.size() >= report.size() &&
                  run.output.compare(run.output.size() - report.size(), report.size(), report) == 0)
          << run.output;
    }
    EXPECT_TRUE(run_began);
  }
}

}  // namespace
