#!/usr/bin/env bash
# The counts of one whole run, which do not depend on the machine's load:
# instructions (callgrind), system calls (strace -c) and minor page faults
# (GNU time), of compile on the full source of bench/full_source.sh (its
# object file existing, and new), of compile on one rule, and of the floor
# (bench/durable_copy) and cp on the same source. A tool that is missing is
# skipped with its name. Measured, never asserted.
#
#   bench/run_counts.sh [COMPILE_BINARY]
#
# COMPILE_BINARY defaults to build/bench/src/compile; the floor is
# durable_copy of the same build tree's bench/ folder, or FLOOR_BINARY.
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
binary=$(realpath "${1:-$repo/build/bench/src/compile}")
floor=${FLOOR_BINARY:-$(dirname "$(dirname "$binary")")/bench/durable_copy}
[[ -x $binary ]] || { echo "run_counts.sh: no compile binary $binary" >&2; exit 2; }
[[ -x $floor ]] || { echo "run_counts.sh: no floor $floor; build the bench preset" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/compile-counts.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

bash "$repo/bench/full_source.sh" > source.exc
bash "$repo/bench/full_source.sh" 1 > one.exc
"$binary" source.exc out.exs < /dev/null > /dev/null
"$binary" one.exc one.exs < /dev/null > /dev/null

# Each counter takes a command and prints one number, or "-" when its tool
# is missing. Before each count, new.exs is removed, so that a command
# writing it finds no object file.
instructions() {
  command -v valgrind > /dev/null || { echo -; return; }
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 > /dev/null < /dev/null |
    awk '/Collected :/ { print $NF }'
}
system_calls() {
  command -v strace > /dev/null || { echo -; return; }
  strace -f -c -o calls.txt "$@" > /dev/null < /dev/null
  awk '$NF == "total" { print $4 }' calls.txt
}
page_faults() {
  [[ -x /usr/bin/time ]] || { echo -; return; }
  local least='' faults i
  for ((i = 0; i < 5; i++)); do
    /usr/bin/time -f '%R' -o faults.txt "$@" > /dev/null < /dev/null
    faults=$(tail -n 1 faults.txt)
    [[ -z $least || $faults -lt $least ]] && least=$faults
  done
  echo "$least"
}

# count LABEL COMMAND...: one line of the three counts.
count() {
  local label=$1
  shift
  local counts=() counter
  for counter in instructions system_calls page_faults; do
    rm -f new.exs
    counts+=("$("$counter" "$@")")
  done
  printf '  %-40s %12s %8s %8s\n' "$label" "${counts[@]}"
}

echo "counts of one run, $(grep -c '' source.exc) rules ($(wc -c < source.exc) bytes) unless named:"
printf '  %-40s %12s %8s %8s\n' "" instructions "sys calls" "faults"
count "compile, the object file exists" "$binary" source.exc out.exs
count "compile, the object file is new" "$binary" source.exc new.exs
count "compile, one rule" "$binary" one.exc one.exs
count "the floor (bench/durable_copy)" "$floor" source.exc out.exs
count "cp" cp source.exc copy.exc
