// Times commands side by side: runs them in turn, one run of each a round,
// so that a change in the machine's load reaches all of them alike, and
// prints each one's median and shortest wall-clock time and its peak memory
// (the largest resident set of any of its runs). Standard input is
// /dev/null and standard output goes to the file "log" in the current
// folder, as with a redirected run.
//
//   side_by_side ROUNDS WARMUP_ROUNDS 'COMMAND ARGS...' 'COMMAND ARGS...' ...
//
// Each command is split at blanks. Output, one line a command:
//   median_us min_us max_rss_kib command
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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
  long max_rss_kib = 0;
};

// Runs the command once; gives false when it could not be run or failed.
bool RunOnce(Command& command, bool record) {
  std::vector<char*> argv;
  for (std::string& word : command.words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  if (record) {
    command.times_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    command.max_rss_kib = std::max(command.max_rss_kib, usage.ru_maxrss);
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
  for (int round = 0; round < warmup + rounds; ++round) {
    for (Command& command : commands) {
      if (!RunOnce(command, round >= warmup)) {
        std::fprintf(stderr, "side_by_side: %s failed\n", command.text.c_str());
        return 1;
      }
    }
  }
  for (const Command& command : commands) {
    std::printf("%.1f %.1f %ld %s\n", Median(command.times_us),
                *std::min_element(command.times_us.begin(), command.times_us.end()),
                command.max_rss_kib, command.text.c_str());
  }
  return 0;
}
