// The floor under a whole run of compile: the file work that a run cannot
// do without and nothing else. It reads the source, writes its bytes to a
// new file in the target's folder, flushes that to disk and renames it over
// the target, as compile does with the object file. bench/run_vs_cp.sh
// times compile against it.
//
//   durable_copy SOURCE TARGET
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: durable_copy SOURCE TARGET\n", stderr);
    return 2;
  }
  const std::string target = argv[2];
  const std::string temporary = target + ".new";  // beside the target
  static char buffer[1 << 16];
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) return 1;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) return 1;
    if (got == 0) break;
    if (::write(out, buffer, static_cast<size_t>(got)) != got) return 1;
  }
  if (::close(in) != 0 || ::fsync(out) != 0 || ::close(out) != 0) return 1;
  return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : 1;
}
