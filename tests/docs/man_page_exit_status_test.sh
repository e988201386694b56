#!/usr/bin/env bash
# The manual page's EXIT STATUS section, the one place the docs list the
# statuses, held to the program's own table: for each mode of the table of
# modes (as `compile --help` names them), its entry lists exactly the
# statuses that `compile MODE --help` ends with, and the entry of file mode
# and immediate mode those of driver/exit_status.h; no entry names a mode
# the program does not have.
#
#   man_page_exit_status_test.sh COMPILE MAN_PAGE EXIT_STATUS_H
set -euo pipefail
export LC_ALL=C
compile=$1 page=$2 header=$3
failed=0
fail() { echo "$*" >&2; failed=1; }

# The section's entry headed `.SS HEADING`: its statuses, one a line, sorted.
man_statuses() {
  awk -v heading=".SS $1" '
    /^\.SH / { in_section = ($0 == ".SH EXIT STATUS") ; in_entry = 0; next }
    in_section && /^\.SS / { in_entry = ($0 == heading); next }
    in_entry && previous == ".TP" && /^\.B [0-9]+$/ { print $2 }
    { previous = $0 }' "$page" | sort -un
}

# The statuses of a mode's help: each entry of its "Exit status:" text, cut
# at "; ", begins with or holds its status as a number of its own.
help_statuses() {
  "$compile" "$1" --help < /dev/null | tr -d '\r' |
    awk '/^Exit status: / { sub(/^Exit status: /, ""); text = $0; on = 1; next }
         on { sub(/^ +/, ""); text = text " " $0 }
         END { print text }' |
    awk 'BEGIN { RS = "; " } { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+$/) { print $i; break } }' |
    sort -un
}

modes=$("$compile" --help < /dev/null | tr -d '\r' |
  awk '/^More modes/ { on = 1; next } on && /^COMPILE --/ { print $2 }')
[[ -n $modes ]] || fail "compile --help names no mode"

for mode in $modes; do
  heading="\\-\\-${mode#--}"
  help=$(help_statuses "$mode")
  man=$(man_statuses "$heading")
  [[ -n $help ]] || fail "$mode --help lists no exit status"
  [[ -n $man ]] || fail "the man page's EXIT STATUS has no entry $heading with a status"
  [[ $help == "$man" ]] ||
    fail "$mode: --help lists the statuses ${help//$'\n'/ }, the man page ${man//$'\n'/ }"
done

table=$(sed -n 's/^inline constexpr int kExit[A-Za-z]* = \([0-9]*\);.*/\1/p' "$header" | sort -un)
man=$(man_statuses "File mode and immediate mode")
[[ -n $table ]] || fail "$header defines no kExit status"
[[ $table == "$man" ]] ||
  fail "file mode: $header has the statuses ${table//$'\n'/ }, the man page ${man//$'\n'/ }"

# Every entry is file mode's or a mode's of the program.
while IFS= read -r heading; do
  [[ $heading == "File mode and immediate mode" ]] && continue
  grep -qx -e "${heading//\\/}" <<<"$modes" ||
    fail "the man page's EXIT STATUS has an entry for $heading, which is no mode of compile --help"
done < <(awk '/^\.SH / { on = ($0 == ".SH EXIT STATUS"); next } on && /^\.SS / { sub(/^\.SS /, ""); print }' "$page")

((failed == 0)) && echo "the man page's EXIT STATUS lists the statuses of every mode as the program does"
exit "$failed"
