#!/usr/bin/env bash
# The Windows host against the POSIX host: each case runs compile.exe under
# Wine and the Linux compile in two identical scratch folders, and the two
# runs must give the same standard output and error bytes, the same exit
# status and the same folder afterwards (names, kinds and contents). The
# cases are those where the hosts do their own work: file errors, read-only
# and directory names, names of the same file, case, links, replacing the
# object file, the keyboard with standard input redirected, and a failing
# standard output.
#
#   tests/windows/check_host_parity.sh [COMPILE_EXE [LINUX_COMPILE]]
#
# The defaults are build/mingw/src/compile.exe and build/pkg/src/compile.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
windows_binary=$(realpath "${1:-$root/build/mingw/src/compile.exe}")
linux_binary=$(realpath "${2:-$root/build/pkg/src/compile}")
export WINEDEBUG=-all

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# What a folder holds: every entry with its kind, every file with its bytes.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p -> %l\n' | sort &&
    find . -type f ! -name '.run-*' -print0 | sort -z | xargs -0 -r md5sum)
}

# run_case NAME SETUP INPUT ARGS...: SETUP is a shell command run in the
# folder first, INPUT the keyboard bytes (printf %b); a SETUP that sets
# STDOUT names where standard output goes instead of a file.
run_case() {
  local name=$1 setup=$2 input=$3
  shift 3
  local host
  for host in linux windows; do
    local place=$scratch/$name/$host
    mkdir -p "$place"
    cp "$root/examples/medical.exc" "$place/"
    local command=("$linux_binary")
    [[ $host == windows ]] && command=(wine "$windows_binary")
    (
      cd "$place"
      STDOUT=.run-out
      eval "$setup"
      set +e
      printf '%b' "$input" | "${command[@]}" "$@" >"$STDOUT" 2>.run-err
      echo $? >.run-status
    )
    [[ -f $place/.run-out ]] || : >"$place/.run-out"
    snapshot "$place" >"$scratch/$name/$host.listing"
  done
  # Diagnostics end in the host's own words for a failure (strerror,
  # FormatMessage), and name files as each file system spells them; the
  # words and the case of the letters may differ, nothing else.
  local host_file
  for host_file in "$scratch/$name"/{linux,windows}/.run-err; do
    sed -E 's/^(compile: error: [^:]*(: )?[^:]*): [^:]*$/\1: <host words>/' "$host_file" |
      tr '[:upper:]' '[:lower:]' >"$host_file.compared"
  done
  local what
  for what in .run-out .run-err.compared .run-status; do
    if ! cmp -s "$scratch/$name/linux/$what" "$scratch/$name/windows/$what"; then
      echo "FAIL $name: ${what#.run-} differs"
      diff <(od -c "$scratch/$name/linux/$what") <(od -c "$scratch/$name/windows/$what") | head -n 8
      failures=$((failures + 1))
      return
    fi
  done
  if ! cmp -s "$scratch/$name/linux.listing" "$scratch/$name/windows.listing"; then
    echo "FAIL $name: the folders differ afterwards"
    diff "$scratch/$name/linux.listing" "$scratch/$name/windows.listing" | head -n 8
    failures=$((failures + 1))
    return
  fi
  echo "ok   $name (status $(cat "$scratch/$name/linux/.run-status"))"
}

old='printf old'
# Immediate mode: a rule with blanks is given as separate words, which both
# hosts join into the same tail.
run_case immediate '' '' '(A)NODE=AE'
run_case immediate_words '' '' '(PH)ONE=F' OW N
run_case immediate_syntax_error '' '' '(A)B=TA'
# The layouts and the command line.
run_case plain '' '' medical.exc medical.exs
run_case chained '' '' medical out /C
run_case autoload '' '' medical out -a
run_case chained_autoload '' '\n' medical /A /Chain
run_case commas '' '' medical,out,/A
run_case subfolder 'mkdir sub && cp medical.exc sub/' '' sub/medical.exc sub/out.exs
run_case no_rules 'printf ";only a comment\r\n" >empty.exc' '' empty
run_case usage '' '' /H
run_case version '' '' --version
run_case invalid_option '' '' medical /X
run_case too_many '' '' a b c d
run_case lone_option '' '' /A
# The keyboard, with standard input redirected.
run_case prompts '' 'medical\n\n'
run_case prompts_crlf '' 'medical\r\nout\r\n'
run_case prompt_object '' 'x\n' medical
run_case prompt_without_line_end '' 'medical' medical
run_case empty_answer '' '\n'
run_case input_ended '' ''
# Names and files.
run_case names_any_case "$old >medical.exs" '' MEDICAL.EXC MEDICAL.EXS
run_case missing_source '' '' nothere.exc out.exs
run_case missing_source_folder '' '' nofolder/x.exc out.exs
run_case missing_object_folder '' '' medical nofolder/out.exs
run_case read_only_object "$old >ro.exs && chmod a-w ro.exs" '' medical ro.exs
run_case folder_as_source 'mkdir folder.exc' '' folder.exc out.exs
run_case folder_as_object 'mkdir folder.exs' '' medical folder.exs
run_case object_is_source '' '' medical.exc medical.exc
run_case object_is_source_in_other_case '' '' medical.exc MEDICAL.EXC
run_case object_is_hard_link_of_source 'ln medical.exc other.exc' '' medical.exc other.exc
run_case object_through_link "$old >real.exs && ln -s real.exs link.exs" '' medical link.exs
run_case syntax_error_keeps_object "printf '(A)B=TA\r\n' >bad.exc && $old >bad.exs" '' bad
run_case full_standard_output 'STDOUT=/dev/full' '' medical.exc medical.exs
# The check of whole sources: the arguments one each, nothing written.
run_case check_clean '' '' --check medical MEDICAL.EXC
run_case check_problems "printf ';x\r\n(A)B=TA\r\n(a)b=ae\r\n(A)B=EY\r\n' >bad.exc" '' \
  --check bad nothere medical

if ((failures > 0)); then
  echo "$failures case(s) differ between the hosts"
  exit 1
fi
echo "the hosts agree"
