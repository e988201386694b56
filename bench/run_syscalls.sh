#!/usr/bin/env bash
# The system calls of a compile run on the source of bench/run_vs_cp.sh
# (2001 rules), once over an existing object and once making a new one,
# against the floor's (bench/durable_copy: read the source, write a new
# file beside the target, flush it, rename it over the target): every call
# the run makes beyond the floor's, counted, with why the run makes it.
# Where valgrind is installed, also the instructions of the run over an
# existing object (callgrind) and the functions that take 100 k or more of
# them. It measures; it never fails on a figure.
#
#   bench/run_syscalls.sh [COMPILE_BINARY]
#
# COMPILE_BINARY defaults to build/bench/src/compile, else
# build/release/src/compile; the floor is durable_copy of the same build
# tree's bench/ folder, or FLOOR_BINARY. Needs strace.
set -euo pipefail
export LC_ALL=C

# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
find_binaries run_syscalls.sh "${1:-}" durable_copy "${FLOOR_BINARY:-}"
floor=$tool
if ! command -v strace > /dev/null; then
  echo "run_syscalls.sh: skipped, strace is not installed"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/compile-syscalls.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

write_sources source.exc

# Why a run makes each kind of call that the floor makes fewer of.
declare -A why=(
  [execve]="program start, as the floor's"
  [brk]="memory for the run's texts (the C++ runtime's heap)"
  [mmap]="memory: the C++ runtime and the larger buffers"
  [munmap]="memory given back"
  [mprotect]="the static runtime's start"
  [arch_prctl]="the static runtime's start"
  [set_tid_address]="the static runtime's start"
  [set_robust_list]="the static runtime's start"
  [rseq]="the static runtime's start"
  [prlimit64]="the static runtime's start (stack limit)"
  [readlink]="the static runtime's start (its own path)"
  [getrandom]="the heap's start (malloc's random seed)"
  [ioctl]="TCGETS: standard output and input a terminal? (progress line, prompts); FS_IOC_GETFLAGS: the old file's chattr flags, kept on the new one"
  [rt_sigaction]="INT TERM HUP QUIT: a handler that removes a named temporary (each asked first whether it is ignored, which nohup's stays); TSTP: the cursor shown on a stop; PIPE, XFSZ ignored, so a failed write is reported"
  [rt_sigprocmask]="the signals held while the temporary's name is recorded for the handler, and from the exchange until what came out is judged"
  [newfstatat]="lstat of the source and the object in the driver (spelling, case, a device takes no extension); the target and its folder in the walk; the source's identity; each source name in the folder (the source under another name); a cut-off in-place write's journal; the old file's owner and mode; what the exchange took out"
  [openat]="the folder held open (names resolved by the kernel), the folder listed, the old object opened (identity, flags, attributes), the unnamed temporary"
  [getdents64]="the target's folder listed once, for the source guard and the leftovers of killed runs (a new object: the driver's case lookup, then the walk's)"
  [fcntl]="the new file's lock kept on a second descriptor past its close"
  [flistxattr]="extended attributes of the old object and the new, kept across the replacement"
  [flock]="the new file locked, so that no run takes it for a killed run's leftover"
  [fchmod]="the old object's mode given to the new one"
  [linkat]="the unnamed temporary given a name, to be exchanged in"
  [renameat2]="exchanged in with the old object atomically (RENAME_EXCHANGE), or named without replacing (RENAME_NOREPLACE)"
  [unlinkat]="the old object, exchanged out and judged unchanged, removed"
  [geteuid]="the runner, asked once for the owner checks"
  [getpid]="the temporary's name"
  [close]="each descriptor opened above"
  [pwrite64]="the object written whole, in one call"
  [write]="standard output (banner, progress, summary) in one buffer"
  [read]="the source, read whole"
  [fsync]="the new object flushed, as the floor's"
  [exit_group]="the end"
)

# Counts of each call in `strace -f` output: NAME COUNT lines.
count_calls() {
  awk '{
    line = $0
    sub(/^[0-9]+ +/, "", line)
    if (line ~ /^(\+\+\+|---)/ || line ~ /resumed>/) next
    name = line
    sub(/\(.*/, "", name)
    if (name != "") calls[name]++
  } END { for (name in calls) print name, calls[name] }' "$1" | sort
}

trace() {
  local label=$1
  shift
  strace -f -o "trace.$label" "$@" < /dev/null > /dev/null 2>&1 || true
  count_calls "trace.$label" > "count.$label"
}

"$binary" source.exc out.exs < /dev/null > /dev/null
trace existing "$binary" source.exc out.exs
rm -f out.exs
trace new "$binary" source.exc out.exs
"$floor" source.exc floor.exs
trace floor "$floor" source.exc floor.exs

total() { awk '{ n += $2 } END { print n + 0 }' "$1"; }
echo "binary: $binary"
echo "system calls (strace -f): floor $(total count.floor)," \
  "compile over an existing object $(total count.existing), making a new one $(total count.new)"
echo "beyond the floor's (existing object, new object; floor):"
join -a 1 -a 2 -e 0 -o 0,1.2,2.2 count.existing count.new > both
join -a 1 -e 0 -o 0,1.2,1.3,2.2 both count.floor | while read -r name existing new floor_count; do
  ((existing > floor_count || new > floor_count)) || continue
  printf '  %-16s %3d %3d; %3d  %s\n' "$name" "$existing" "$new" "$floor_count" \
    "${why[$name]:-(no reason recorded: a call this script does not know)}"
done

if ! command -v valgrind > /dev/null; then
  echo "instructions: skipped, valgrind is not installed"
  exit 0
fi
valgrind --tool=callgrind --callgrind-out-file=run.out "$binary" source.exc out.exs \
  < /dev/null > /dev/null 2> /dev/null || true
valgrind --tool=callgrind --callgrind-out-file=floor.out "$floor" source.exc floor.exs \
  < /dev/null > /dev/null 2> /dev/null || true
totals() { callgrind_annotate "$1" 2> /dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'; }
echo "instructions (callgrind): compile $(totals run.out) (target at most 500000)," \
  "floor $(totals floor.out)"
echo "  where 100 k or more go (inclusive, the program's own functions):"
callgrind_annotate --inclusive=yes run.out 2> /dev/null | awk '
  /syllabra::/ {
    count = $1
    gsub(",", "", count)
    if (count + 0 < 100000) next
    name = $0
    gsub(/\(anonymous namespace\)/, "{anonymous}", name)
    sub(/^[^:]*:/, "", name)
    sub(/ \[.*$/, "", name)
    sub(/\(.*$/, "", name)
    if (seen[name]++) next
    printf "    %9d  %s\n", count, name
  }' | head -n 30
