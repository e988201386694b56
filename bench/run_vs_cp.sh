#!/usr/bin/env bash
# Times a whole run of compile on a full source (2001 rules, standard output
# redirected to a file) against cp of the same source, side by side, and
# prints the median of each and the ratio compile / cp.
#
#   bench/run_vs_cp.sh [COMPILE_BINARY [RUNS]]
#
# COMPILE_BINARY defaults to build/release/src/compile, else
# build/bench/src/compile. RUNS defaults to 200 of each.
#
# It measures twice: once without a controlling terminal (a CI job, a build
# tool, cron), once with one, as when a person types the command at a shell:
# with a terminal the progress line also moves the terminal's cursor, even
# though standard output goes to the file. The second needs script(1).
#
# Environment:
#   BENCH_DIR=DIR     run in DIR (kept) instead of a new temporary directory;
#                     the file system of DIR decides what the fsync costs
#   USE_HYPERFINE=0   time with the shell loop even when hyperfine is there
set -euo pipefail
export LC_ALL=C

# ---------------------------------------------------------------------------
# The timing itself, run in the prepared directory: by the outer script
# below, once in a session of its own and once under script(1).
measure() {
  local binary=$RUN_VS_CP_BINARY runs=$RUN_VS_CP_RUNS warmup=20
  median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  minimum() { sort -n | head -n 1; }
  report() { # report CP_MEDIAN_US COMPILE_MEDIAN_US CP_MIN_US COMPILE_MIN_US
    awk -v cp="$1" -v co="$2" -v cpmin="$3" -v comin="$4" 'BEGIN {
      printf "  cp:       median %8.1f us   min %8.1f us\n", cp, cpmin
      printf "  compile:  median %8.1f us   min %8.1f us\n", co, comin
      printf "  ratio compile / cp: %.2f (median), %.2f (min); target at most 1.5\n", co / cp, comin / cpmin
    }'
  }

  if [[ ${USE_HYPERFINE:-1} != 0 ]] && command -v hyperfine > /dev/null; then
    echo "  timing: hyperfine, $runs runs each after $warmup warm-up runs"
    hyperfine -N --style basic --warmup "$warmup" --runs "$runs" --output=./log \
      --export-json times.json \
      "cp source.exc copy.exc" "$binary source.exc out.exs" > hyperfine.txt 2>&1 || {
      cat hyperfine.txt
      return 1
    }
    # The medians and minimums, in seconds, in the order of the commands.
    local medians minimums
    mapfile -t medians < <(sed -n 's/^ *"median": *\([0-9.e+-]*\),*$/\1/p' times.json)
    mapfile -t minimums < <(sed -n 's/^ *"min": *\([0-9.e+-]*\),*$/\1/p' times.json)
    us() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1e6 }'; }
    report "$(us "${medians[0]}")" "$(us "${medians[1]}")" "$(us "${minimums[0]}")" \
      "$(us "${minimums[1]}")"
    return 0
  fi

  # The shell's own clock, read without starting a process, when it has one.
  local clock now start i
  if [[ -n ${EPOCHREALTIME:-} ]]; then
    clock="bash EPOCHREALTIME"
    now_us() { now=${EPOCHREALTIME/./}; }
  else
    clock="date +%s%N (each reading starts a process: small times look longer)"
    now_us() { now=$(($(date +%s%N) / 1000)); }
  fi
  echo "  timing: shell loop, $runs runs each after $warmup warm-up runs, alternating; $clock"
  echo "  (each time includes the shell's own fork, the same for both, so the"
  echo "  ratio comes out lower than with hyperfine, which starts no shell)"
  for ((i = 0; i < warmup; i++)); do
    cp source.exc copy.exc
    "$binary" source.exc out.exs > log
  done
  local cp_times=() compile_times=()
  for ((i = 0; i < runs; i++)); do
    now_us
    start=$now
    cp source.exc copy.exc
    now_us
    cp_times+=($((now - start)))
    now_us
    start=$now
    "$binary" source.exc out.exs > log
    now_us
    compile_times+=($((now - start)))
  done
  report "$(printf '%s\n' "${cp_times[@]}" | median)" \
    "$(printf '%s\n' "${compile_times[@]}" | median)" \
    "$(printf '%s\n' "${cp_times[@]}" | minimum)" \
    "$(printf '%s\n' "${compile_times[@]}" | minimum)"
}

if [[ ${RUN_VS_CP_MEASURE:-} == 1 ]]; then
  cd "$RUN_VS_CP_DIR"
  measure > result.txt 2>&1
  exit 0
fi

# ---------------------------------------------------------------------------
# Setting up.

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script_path=$repo/bench/$(basename "${BASH_SOURCE[0]}")
binary=${1:-}
if [[ -z $binary ]]; then
  for candidate in "$repo/build/release/src/compile" "$repo/build/bench/src/compile"; do
    if [[ -x $candidate ]]; then
      binary=$candidate
      break
    fi
  done
fi
if [[ -z $binary || ! -x $binary ]]; then
  echo "run_vs_cp.sh: no compile binary; build one with" >&2
  echo "  cmake --preset bench && cmake --build --preset bench --target compile" >&2
  echo "or give its path as the first argument" >&2
  exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
runs=${2:-200}

if [[ -n ${BENCH_DIR:-} ]]; then
  work=$BENCH_DIR
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/compile-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"

# The source: 2001 rules of ten characters such as "(AB)D=AE N", as many as
# the exception table takes and about as much text as the store holds.
letters=(A B D E F G H I K L M N O P R S T U V W Y Z)
sounds=("AE N" "EH D" "OW K" "IY T" "SH M" "AA L" "UW Z" "ER S" "AY P" "TH R")
{
  for ((i = 0; i < 2001; i++)); do
    printf '(%s%s)%s=%s\r\n' "${letters[i / 484 % 22]}" "${letters[i / 22 % 22]}" \
      "${letters[i % 22]}" "${sounds[i % 10]}"
  done
} > source.exc

status=0
"$binary" source.exc out.exs > log < /dev/null || status=$?
if [[ $status -ne 0 ]] || ! grep -q "100% complete\." log || [[ ! -s out.exs ]]; then
  echo "run_vs_cp.sh: $binary does not compile the source (status $status):" >&2
  tail -c 400 log >&2
  exit 1
fi
echo "binary:    $binary"
echo "directory: $work ($(df -T . | awk 'NR == 2 { print $2 }'))"
echo "source:    $(grep -c '' source.exc) rules, $(wc -c < source.exc) bytes;" \
  "object file $(wc -c < out.exs) bytes; $(grep -o 'Total RAM used: [0-9]* bytes' log)"

export RUN_VS_CP_MEASURE=1 RUN_VS_CP_DIR=$work RUN_VS_CP_BINARY=$binary RUN_VS_CP_RUNS=$runs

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
