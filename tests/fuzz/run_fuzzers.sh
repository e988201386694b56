#!/usr/bin/env bash
# Runs each libFuzzer target of the fuzz preset for a bounded time, starting
# from a copy of its checked-in seeds (the checked-in corpus never grows),
# with its dictionary. Builds nothing: run
#   cmake --preset fuzz && cmake --build --preset fuzz
# first. Exits non-zero when any target finds a crash, a leak, a timeout or
# a broken invariant; prints the number of executions of each target.
#
#   tests/fuzz/run_fuzzers.sh [-t SECONDS] [-b BUILD_DIR] [TARGET...]
#
# FUZZ_SECONDS sets the time per target as -t does (default 60).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${FUZZ_SECONDS:-60}
build="$root/build/fuzz"
while getopts "t:b:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    b) build=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [-b BUILD_DIR] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(check_fuzzer compile_exception_fuzzer run_fuzzer source_reader_fuzzer list_fuzzer lsp_fuzzer format_fuzzer
    diff_fuzzer test_fuzzer kept_check_fuzzer)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/$target"
  if [ ! -x "$binary" ]; then
    echo "$target: no binary at $binary (build the fuzz preset first)" >&2
    exit 2
  fi
  corpus="$work/$target/corpus"
  mkdir -p "$corpus" "$work/$target/artifacts"
  cp "$here/corpus/$target/"* "$corpus/"
  log="$work/$target/log"
  status=0
  # A run of the compiler needs a few hundred kilobytes: one input that
  # allocates 256 MB, or a process that grows past 1 GB (the sanitizers'
  # quarantine takes a few hundred), is a finding.
  (cd "$work/$target" &&
    "$binary" "$corpus" \
      -dict="$here/$target.dict" \
      -max_total_time="$seconds" \
      -timeout=10 \
      -rss_limit_mb=1024 \
      -malloc_limit_mb=256 \
      -max_len=4096 \
      -print_final_stats=1 \
      -artifact_prefix="$work/$target/artifacts/" \
      >"$log" 2>&1) || status=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  artifacts=$(find "$work/$target/artifacts" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$artifacts" -ne 0 ] || [ -z "$runs" ]; then
    echo "$target: FAILED (exit status $status)"
    tail -n 60 "$log"
    for artifact in "$work/$target/artifacts/"*; do
      [ -f "$artifact" ] || continue
      echo "--- $(basename "$artifact") (hex):"
      od -A d -t x1z -v "$artifact" | head -n 40
    done
    failed=1
  else
    echo "$target: $runs executions in ${seconds} s, no findings"
  fi
done
exit "$failed"
