#!/usr/bin/env bash
# Times a whole run of compile on a full source (2001 rules, standard output
# redirected to a file) side by side with
#   - the floor: bench/durable_copy, which does only the file work a run
#     cannot do without (read the source, write a new file beside the
#     target, flush it to disk, rename it over the target), and
#   - cp of the same source,
# in rounds (one run of each a round, each round starting one further on,
# with the file systems flushed before each run, untimed, so that no run
# pays for another's writes), and prints each one's median and the ratios
# of the medians. Then it measures the peak memory of compile and of cp on the same
# file. It measures; it never fails on a figure.
#
#   bench/run_vs_cp.sh [COMPILE_BINARY [ROUNDS]]
#
# COMPILE_BINARY defaults to build/bench/src/compile, else
# build/release/src/compile. The floor and the timer are durable_copy and
# side_by_side of the same build tree's bench/ folder (build them with the
# bench preset), or FLOOR_BINARY and SIDE_BY_SIDE. ROUNDS defaults to 300.
#
# It times twice: without a controlling terminal (a CI job, a build tool,
# cron), and with one (under script(1)), as when a person types the command
# at a shell: then the progress line also hides the terminal's cursor.
#
# Environment:
#   BENCH_DIR=DIR   run in DIR (kept) instead of a new temporary directory;
#                   the file system of DIR decides what the flush costs
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# ---------------------------------------------------------------------------
# The timing itself, run in the prepared directory, in a session of its own
# or under script(1).
if [[ ${RUN_VS_CP_MEASURE:-} == 1 ]]; then
  cd "$RUN_VS_CP_DIR"
  "$RUN_VS_CP_TIMER" "$RUN_VS_CP_ROUNDS" 20 \
    "$RUN_VS_CP_FLOOR source.exc floor.exs" \
    "cp source.exc copy.exc" \
    "$RUN_VS_CP_BINARY source.exc out.exs" > times.txt 2> result.txt || true
  if [[ $(wc -l < times.txt) -ne 3 ]]; then
    echo "  failed: $(cat result.txt)" > result.txt
    exit 0
  fi
  awk -v rounds="$RUN_VS_CP_ROUNDS" '
    { median[NR] = $1; min[NR] = $2 }
    END {
      printf "  %d rounds, median (shortest):\n", rounds
      printf "    floor:    %8.1f us (%8.1f)\n", median[1], min[1]
      printf "    cp:       %8.1f us (%8.1f)\n", median[2], min[2]
      printf "    compile:  %8.1f us (%8.1f)\n", median[3], min[3]
      printf "  compile / floor: %.2f (target at most 1.15); compile / cp: %.2f\n",
        median[3] / median[1], median[3] / median[2]
    }' times.txt > result.txt
  exit 0
fi

# ---------------------------------------------------------------------------
# Setting up.

binary=${1:-}
if [[ -z $binary ]]; then
  for candidate in "$repo/build/bench/src/compile" "$repo/build/release/src/compile"; do
    if [[ -x $candidate ]]; then
      binary=$candidate
      break
    fi
  done
fi
if [[ -z $binary || ! -x $binary ]]; then
  echo "run_vs_cp.sh: no compile binary; build one with" >&2
  echo "  cmake --preset bench && cmake --build --preset bench" >&2
  echo "or give its path as the first argument" >&2
  exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
rounds=${2:-300}
tools=$(dirname "$(dirname "$binary")")/bench
floor=${FLOOR_BINARY:-$tools/durable_copy}
timer=${SIDE_BY_SIDE:-$tools/side_by_side}
for tool in "$floor" "$timer"; do
  if [[ ! -x $tool ]]; then
    echo "run_vs_cp.sh: no $tool; build the bench preset" >&2
    echo "  cmake --preset bench && cmake --build --preset bench" >&2
    exit 2
  fi
done

if [[ -n ${BENCH_DIR:-} ]]; then
  work=$BENCH_DIR
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/compile-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"

bash "$repo/bench/full_source.sh" > source.exc

status=0
"$binary" source.exc out.exs > log < /dev/null || status=$?
if [[ $status -ne 0 ]] || ! grep -q "100% complete\." log || [[ ! -s out.exs ]]; then
  echo "run_vs_cp.sh: $binary does not compile the source (status $status):" >&2
  tail -c 400 log >&2
  exit 1
fi
linkage=
if command -v readelf > /dev/null; then
  linkage=" (linked statically)"
  readelf -d "$binary" 2> /dev/null | grep -q NEEDED && linkage=" (linked dynamically)"
fi
echo "binary:    $binary$linkage"
echo "floor:     $floor"
echo "directory: $work ($(df -T . | awk 'NR == 2 { print $2 }'))"
echo "source:    $(grep -c '' source.exc) rules, $(wc -c < source.exc) bytes;" \
  "object file $(wc -c < out.exs) bytes; $(grep -o 'Total RAM used: [0-9]* bytes' log)"

export RUN_VS_CP_MEASURE=1 RUN_VS_CP_DIR=$work RUN_VS_CP_BINARY=$binary \
  RUN_VS_CP_ROUNDS=$rounds RUN_VS_CP_FLOOR=$floor RUN_VS_CP_TIMER=$timer
script_path=$repo/bench/$(basename "${BASH_SOURCE[0]}")

echo "without a controlling terminal:"
rm -f result.txt
setsid -w bash "$script_path" < /dev/null > /dev/null 2>&1 || true
cat result.txt 2> /dev/null || echo "  failed: no result"

echo "with a controlling terminal (under script(1)):"
if command -v script > /dev/null; then
  rm -f result.txt
  script -qec "bash '$script_path'" /dev/null < /dev/null > /dev/null 2>&1 || true
  cat result.txt 2> /dev/null || echo "  failed: no result"
else
  echo "  skipped: script(1) is not installed"
fi

# Peak memory: the largest resident set of five runs of each, as GNU time
# reports it (both are started by the same fork, so they are measured alike).
echo "peak memory (largest resident set of 5 runs):"
if [[ -x /usr/bin/time ]]; then
  peak() {
    local most=0 kib i
    for ((i = 0; i < 5; i++)); do
      kib=$( { /usr/bin/time -f '%M' "$@" > log < /dev/null; } 2>&1 | tail -n 1)
      ((kib > most)) && most=$kib
    done
    echo "$most"
  }
  cp_kib=$(peak cp source.exc copy.exc)
  compile_kib=$(peak "$binary" source.exc out.exs)
  awk -v cp="$cp_kib" -v co="$compile_kib" 'BEGIN {
    printf "  cp: %d KiB, compile: %d KiB; compile / cp: %.2f (target at most 1.5)\n", cp, co, co / cp
  }'
else
  echo "  skipped: /usr/bin/time is not installed (Debian package time)"
fi
