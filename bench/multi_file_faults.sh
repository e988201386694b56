#!/usr/bin/env bash
# Page faults per file of the modes that take many files (--check, --list,
# --format --check): a run over FILES sources of RULES rules each, against
# a run over one of them. A mode that keeps its memory between files faults
# in little more for each further file. Measured, never asserted.
#
#   bench/multi_file_faults.sh [COMPILE_BINARY] [FILES] [RULES]
#
# COMPILE_BINARY defaults to build/release/src/compile, FILES to 200 and
# RULES to 800. Needs GNU time (/usr/bin/time).
set -euo pipefail
export LC_ALL=C

binary=$(realpath "${1:-build/release/src/compile}")
files=${2:-200}
rules=${3:-800}
time_command=/usr/bin/time
[[ -x $time_command ]] || { echo "needs GNU time at $time_command" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for ((i = 1; i <= files; i++)); do
  awk -v n="$i" -v rules="$rules" \
    'BEGIN { for (r = 0; r < rules; r++) printf "(A)B%d_%d=F OW N AE T\r\n", r, n }' > "f$i.exc"
  "$binary" "f$i.exc" "f$i.exs" < /dev/null > /dev/null
done

# The minor page faults of one run: faults COMMAND...
faults() {
  "$time_command" -f '%R' -o faults.txt "$@" > /dev/null 2>&1 < /dev/null || true
  tail -n 1 faults.txt
}

echo "page faults of $binary, $files files of $rules rules:"
for mode in "--check" "--list" "--format --check"; do
  extension=exc
  [[ $mode == --list ]] && extension=exs
  # shellcheck disable=SC2086 # the mode is one or two words
  one=$(faults "$binary" $mode "f1.$extension")
  # shellcheck disable=SC2086
  all=$(faults "$binary" $mode f*."$extension")
  per_file=$(awk -v one="$one" -v all="$all" -v n="$files" 'BEGIN { printf "%.1f", (all - one) / (n - 1) }')
  printf '  %-18s one file %6s, %d files %7s: %6s for each further file\n' \
    "$mode" "$one" "$files" "$all" "$per_file"
done
