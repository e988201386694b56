// Loaded with LD_PRELOAD into a real run of compile: counts the calls the
// program makes to the host, and makes one of them fail.
//
//   HOST_FAULT_AT=N     the call with this zero-based number fails
//   HOST_FAULT=E        ... with errno E, or "zero": it returns 0 (a write
//                       that stores nothing), or "short-kill": a write
//                       stores half its bytes and the process is killed
//                       (SIGKILL); the calls after it go through
//   HOST_FAULT_MALLOC_FROM=N  malloc returns null from its N-th call on
//                       (zero-based), as when memory has run out
//   HOST_FAULT_TRACE=P  the names of the calls, one a line, are written to
//                       the file P when the process exits, and last the
//                       line "malloc N" with the number of malloc calls
//
// Only calls on the program's own files and standard streams are counted,
// as they come from the program: the shim's own calls go straight through.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The shim is plain C-style global state: it runs before and after main.
// NOLINTBEGIN
long g_calls = 0;
long g_mallocs = 0;
long g_malloc_fail_from = -1;
long g_fault_at = -1;
int g_fault_errno = 0;
bool g_fault_zero = false;
bool g_fault_short_kill = false;
char g_trace[1 << 16];
std::size_t g_trace_size = 0;

void Configure() {
  static bool configured = false;
  if (configured) return;
  configured = true;
  if (const char* at = std::getenv("HOST_FAULT_AT")) g_fault_at = std::strtol(at, nullptr, 10);
  if (const char* from = std::getenv("HOST_FAULT_MALLOC_FROM")) {
    g_malloc_fail_from = std::strtol(from, nullptr, 10);
  }
  if (const char* what = std::getenv("HOST_FAULT")) {
    if (std::strcmp(what, "zero") == 0) {
      g_fault_zero = true;
    } else if (std::strcmp(what, "short-kill") == 0) {
      g_fault_short_kill = true;
    } else {
      g_fault_errno = static_cast<int>(std::strtol(what, nullptr, 10));
    }
  }
}

// Counts a call of `name` (on descriptor `fd` for a read or write, which
// the trace shows as "write 1"); true when it is the one to fail.
bool Fails(const char* name, int fd = -1) {
  Configure();
  char line[64];
  const int length = fd < 0 ? std::snprintf(line, sizeof line, "%s\n", name)
                            : std::snprintf(line, sizeof line, "%s %d\n", name, fd);
  if (length > 0 && g_trace_size + static_cast<std::size_t>(length) < sizeof g_trace) {
    std::memcpy(g_trace + g_trace_size, line, static_cast<std::size_t>(length));
    g_trace_size += static_cast<std::size_t>(length);
  }
  return g_calls++ == g_fault_at;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void WriteTrace() {
  const char* path = std::getenv("HOST_FAULT_TRACE");
  if (path == nullptr) return;
  using OpenFunction = int (*)(const char*, int, ...);
  using WriteFunction = ssize_t (*)(int, const void*, size_t);
  const int fd = Next<OpenFunction>("open")(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  Next<WriteFunction>("write")(fd, g_trace, g_trace_size);
  char line[64];
  const int length = std::snprintf(line, sizeof line, "malloc %ld\n", g_mallocs);
  if (length > 0) Next<WriteFunction>("write")(fd, line, static_cast<std::size_t>(length));
  Next<int (*)(int)>("close")(fd);
}
// NOLINTEND

}  // namespace

// The failing form of each call: -1 with the errno, or 0 for "zero".
#define FAIL_OR_CALL_ON(fd, name, type, fail_value, ...) \
  do {                                                   \
    if (Fails(#name, fd)) {                              \
      if (g_fault_zero) return 0;                        \
      errno = g_fault_errno;                             \
      return fail_value;                                 \
    }                                                    \
    static const auto real = Next<type>(#name);          \
    return real(__VA_ARGS__);                            \
  } while (false)
#define FAIL_OR_CALL(name, type, fail_value, ...) \
  FAIL_OR_CALL_ON(-1, name, type, fail_value, __VA_ARGS__)

extern "C" {

void* __libc_malloc(size_t size);  // glibc's own, behind malloc

void* malloc(size_t size) {
  Configure();
  if (g_malloc_fail_from >= 0 && g_mallocs >= g_malloc_fail_from) {
    errno = ENOMEM;
    return nullptr;
  }
  ++g_mallocs;
  return __libc_malloc(size);
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  FAIL_OR_CALL(open, int (*)(const char*, int, ...), -1, path, flags, mode);
}
ssize_t read(int fd, void* buffer, size_t size) {
  FAIL_OR_CALL_ON(fd, read, ssize_t(*)(int, void*, size_t), -1, fd, buffer, size);
}
ssize_t write(int fd, const void* buffer, size_t size) {
  FAIL_OR_CALL_ON(fd, write, ssize_t(*)(int, const void*, size_t), -1, fd, buffer, size);
}
ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  FAIL_OR_CALL_ON(fd, pread, ssize_t(*)(int, void*, size_t, off_t), -1, fd, buffer, size, offset);
}
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
  Configure();
  if (g_fault_short_kill && g_calls == g_fault_at) {
    Fails("pwrite", fd);
    Next<PwriteFunction>("pwrite")(fd, buffer, size / 2, offset);
    raise(SIGKILL);
  }
  FAIL_OR_CALL_ON(fd, pwrite, PwriteFunction, -1, fd, buffer, size, offset);
}
int close(int fd) { FAIL_OR_CALL(close, int (*)(int), -1, fd); }
int fstat(int fd, struct stat* info) {
  FAIL_OR_CALL(fstat, int (*)(int, struct stat*), -1, fd, info);
}
int stat(const char* path, struct stat* info) {
  FAIL_OR_CALL(stat, int (*)(const char*, struct stat*), -1, path, info);
}
int lstat(const char* path, struct stat* info) {
  FAIL_OR_CALL(lstat, int (*)(const char*, struct stat*), -1, path, info);
}
int access(const char* path, int mode) {
  FAIL_OR_CALL(access, int (*)(const char*, int), -1, path, mode);
}
ssize_t readlink(const char* path, char* buffer, size_t size) {
  FAIL_OR_CALL(readlink, ssize_t(*)(const char*, char*, size_t), -1, path, buffer, size);
}
int fsync(int fd) { FAIL_OR_CALL(fsync, int (*)(int), -1, fd); }
int ftruncate(int fd, off_t length) {
  FAIL_OR_CALL(ftruncate, int (*)(int, off_t), -1, fd, length);
}
int fchmod(int fd, mode_t mode) { FAIL_OR_CALL(fchmod, int (*)(int, mode_t), -1, fd, mode); }
int fchown(int fd, uid_t owner, gid_t group) {
  FAIL_OR_CALL(fchown, int (*)(int, uid_t, gid_t), -1, fd, owner, group);
}
int rename(const char* from, const char* to) {
  FAIL_OR_CALL(rename, int (*)(const char*, const char*), -1, from, to);
}
int renameat2(int from_directory, const char* from, int to_directory, const char* to,
              unsigned flags) {
  FAIL_OR_CALL(renameat2, int (*)(int, const char*, int, const char*, unsigned), -1, from_directory,
               from, to_directory, to, flags);
}
int linkat(int from_directory, const char* from, int to_directory, const char* to, int flags) {
  FAIL_OR_CALL(linkat, int (*)(int, const char*, int, const char*, int), -1, from_directory, from,
               to_directory, to, flags);
}
int unlink(const char* path) { FAIL_OR_CALL(unlink, int (*)(const char*), -1, path); }
int mkostemp(char* pattern, int flags) {
  FAIL_OR_CALL(mkostemp, int (*)(char*, int), -1, pattern, flags);
}
int poll(struct pollfd* fds, nfds_t count, int timeout) {
  FAIL_OR_CALL(poll, int (*)(struct pollfd*, nfds_t, int), -1, fds, count, timeout);
}
DIR* opendir(const char* path) { FAIL_OR_CALL(opendir, DIR * (*)(const char*), nullptr, path); }
struct dirent* readdir(DIR* listing) {
  FAIL_OR_CALL(readdir, struct dirent * (*)(DIR*), nullptr, listing);
}

}  // extern "C"
