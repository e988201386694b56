#!/usr/bin/env bash
# Peak memory (maximum resident set size) of whole runs of compile on the
# inputs that could make it grow: a 1 GB line, 27 MB of comments between
# 2,001 rules, an endless keyboard answer. Measured, never asserted; the
# target is under 8 MB for each.
#
#   bench/peak_memory.sh [COMPILE_BINARY]
#
# COMPILE_BINARY defaults to build/release/src/compile. Needs GNU time
# (/usr/bin/time). The 1 GB line is streamed through a FIFO, so nothing of
# that size is written to disk.
set -euo pipefail
export LC_ALL=C

binary=$(realpath "${1:-build/release/src/compile}")
time_command=/usr/bin/time
[[ -x $time_command ]] || { echo "needs GNU time at $time_command" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Prints the peak of one run: peak LABEL COMMAND...
peak() {
  local label=$1
  shift
  local status=0
  # A run that has not ended after ten seconds is stopped (status 124).
  "$time_command" -f '%M' -o peak.txt timeout 10 "$@" > /dev/null 2>&1 < "${STDIN:-/dev/null}" ||
    status=$?
  printf '  %-44s %6s KB  (exit status %s)\n' "$label" "$(tail -n 1 peak.txt)" "$status"
}

echo "peak memory of $binary:"

# 2,001 rules, each after a comment line of 13,000 bytes: 26 MB.
awk 'BEGIN { c = "x"; while (length(c) < 13000) c = c c; c = substr(c, 1, 13000);
             for (i = 0; i < 2001; i++) printf ";%s\r\nC\r\n", c }' > comments.exc
peak "27 MB of comments between 2,001 rules" "$binary" comments.exc comments.exs

awk 'BEGIN { for (i = 0; i < 2001; i++) printf "(A)NODE=AE\r\n" }' > full.exc
peak "a full source of 2,001 rules" "$binary" full.exc full.exs

mkfifo line.exc
(head -c 1073741824 /dev/zero | tr '\0' a > line.exc) 2> /dev/null &
writer=$!
peak "a line of 1 GB" "$binary" line.exc line.exs
kill "$writer" 2> /dev/null || true
wait "$writer" 2> /dev/null || true

(head -c 1073741824 /dev/zero | tr '\0' a > line.exc) 2> /dev/null &
writer=$!
peak "a line of 1 GB, compile --check" "$binary" --check line.exc
kill "$writer" 2> /dev/null || true
wait "$writer" 2> /dev/null || true

STDIN=/dev/zero peak "/dev/zero at the source prompt" "$binary"
STDIN=/dev/zero peak "/dev/zero at the object prompt" "$binary" full.exc
