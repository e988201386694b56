#!/usr/bin/env bash
# What diagnostics cost compile --check: a source of 2001 rules each with an
# unknown phoneme pair (2001 errors and the summary line: 2,002
# diagnostics) against the same source with the error in its last rule
# only (one diagnostic), standard error to a file as a build tool takes it.
# Prints the ratio of their median times over interleaved rounds and, where
# valgrind is installed, the instructions of each run (callgrind): those of
# each further diagnostic, and of writing one. It measures; it never fails
# on a figure.
#
#   bench/check_diagnostics.sh [COMPILE_BINARY [ROUNDS]]
#
# COMPILE_BINARY defaults to build/bench/src/compile, else
# build/release/src/compile; the timer is side_by_side of the same build
# tree's bench/ folder, or SIDE_BY_SIDE. ROUNDS defaults to 300.
set -euo pipefail
export LC_ALL=C

# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
find_binaries check_diagnostics.sh "${1:-}" side_by_side "${SIDE_BY_SIDE:-}"
timer=$tool
rounds=${2:-300}

work=$(mktemp -d "${TMPDIR:-/tmp}/compile-diagnostics.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

write_sources good.exc many.exc one.exc
for name in one many; do
  "$binary" --check "$name.exc" < /dev/null > /dev/null 2> "$name.txt" || true
done
diagnostics=$(($(grep -c ': error: ' many.txt) + 1))
echo "binary: $binary"
echo "sources: 2001 rules; $diagnostics diagnostics ($(wc -c < many.txt) bytes)" \
  "against $(($(grep -c ': error: ' one.txt) + 1)) ($(wc -c < one.txt) bytes)"

SIDE_BY_SIDE_OUTPUT=/dev/null SIDE_BY_SIDE_ERRORS=errors.txt SIDE_BY_SIDE_ANY_STATUS=1 \
  "$timer" "$rounds" 10 "$binary --check one.exc" "$binary --check many.exc" > times.txt
awk -v rounds="$rounds" '
  { median[NR] = $1; least[NR] = $2 }
  END {
    printf "%d rounds, median (shortest):\n", rounds
    printf "  one diagnostic:   %8.1f us (%8.1f)\n", median[1], least[1]
    printf "  every rule wrong: %8.1f us (%8.1f)\n", median[2], least[2]
    printf "  ratio: %.2f (target at most 2)\n", median[2] / median[1]
  }' times.txt

if ! command -v valgrind > /dev/null; then
  echo "instructions: skipped, valgrind is not installed"
  exit 0
fi
# The instructions of `compile --check NAME.exc`, and of the writing of its
# findings (the inclusive count of AppendFindingDiagnostic).
count() {
  valgrind --tool=callgrind --callgrind-out-file="$1.out" "$binary" --check "$1.exc" \
    < /dev/null > /dev/null 2> /dev/null || true
  callgrind_annotate --inclusive=yes "$1.out" 2> /dev/null | awk '
    /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
    /AppendFindingDiagnostic/ && !written { gsub(",", "", $1); written = $1 }
    END { print total + 0, written + 0 }'
}
read -r one_total _ < <(count one)
read -r many_total many_written < <(count many)
awk -v one="$one_total" -v many="$many_total" -v written="$many_written" -v n="$diagnostics" '
  BEGIN {
    printf "instructions (callgrind): one diagnostic %d, every rule wrong %d\n", one, many
    printf "  each further diagnostic: %.0f (checking its rule and writing it)\n", (many - one) / (n - 1)
    printf "  writing one: %.0f (target at most 5000)\n", written / (n - 1)
  }'
