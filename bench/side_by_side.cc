// Times commands side by side: runs them in turn, one run of each a round,
// so that a change in the machine's load reaches all of them alike, each
// round starting one command further on, so that each command takes each
// place in the order equally often (a run's time depends on the runs just
// before it: the file system reuses, or skips, what they freed), and
// prints each one's median and shortest wall-clock time. Before each run,
// untimed, it flushes what the file systems hold back (sync), so that no
// run pays for the writes of the one before: cp, which does not flush, would
// otherwise leave its data to the next run's flush, and the order of the
// commands would decide their times. Standard input is
// /dev/null and standard output goes to the file "log" in the current
// folder, as with a redirected run, or to the file that SIDE_BY_SIDE_OUTPUT
// names (such as /dev/null); standard error goes to the file that
// SIDE_BY_SIDE_ERRORS names, else where this program's goes. A command
// fails on an exit status other than 0, or, with SIDE_BY_SIDE_ANY_STATUS=1,
// only when it cannot be run or is killed (a check that finds errors
// exits 1 by design).
//
//   side_by_side ROUNDS WARMUP_ROUNDS 'COMMAND ARGS...' 'COMMAND ARGS...' ...
//
// Each command is split at blanks. Output, one line a command:
//   median_us min_us command
// (Peak memory is not measured here: a child started with vfork, as
// posix_spawn does, counts this program's pages as its own until exec.)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string text;
  std::vector<std::string> words;
  std::vector<double> times_us;
};

// Runs the command once; gives false when it could not be run or failed.
bool RunOnce(Command& command, const char* output, const char* errors, bool any_status,
             bool record) {
  std::vector<char*> argv;
  for (std::string& word : command.words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errors != nullptr) {
    posix_spawn_file_actions_addopen(&actions, 2, errors, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  sync();
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !any_status)) return false;
  if (record) {
    command.times_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: side_by_side ROUNDS WARMUP_ROUNDS 'COMMAND ARGS...'...\n", stderr);
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  const int warmup = std::max(0, std::atoi(argv[2]));
  std::vector<Command> commands;
  for (int i = 3; i < argc; ++i) {
    Command command;
    command.text = argv[i];
    std::istringstream words(command.text);
    for (std::string word; words >> word;) command.words.push_back(word);
    if (command.words.empty()) continue;
    commands.push_back(std::move(command));
  }
  const char* output = std::getenv("SIDE_BY_SIDE_OUTPUT");
  if (output == nullptr || *output == '\0') output = "log";
  const char* errors = std::getenv("SIDE_BY_SIDE_ERRORS");
  if (errors != nullptr && *errors == '\0') errors = nullptr;
  const char* any = std::getenv("SIDE_BY_SIDE_ANY_STATUS");
  const bool any_status = any != nullptr && std::string(any) == "1";
  for (int round = 0; round < warmup + rounds; ++round) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      Command& command = commands[(k + static_cast<std::size_t>(round)) % commands.size()];
      if (!RunOnce(command, output, errors, any_status, round >= warmup)) {
        std::fprintf(stderr, "side_by_side: %s failed\n", command.text.c_str());
        return 1;
      }
    }
  }
  for (const Command& command : commands) {
    std::printf("%.1f %.1f %s\n", Median(command.times_us),
                *std::min_element(command.times_us.begin(), command.times_us.end()),
                command.text.c_str());
  }
  return 0;
}
