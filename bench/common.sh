# What the bench scripts share; sourced, never run.

# Sets `binary` to the compile program to measure: the script's first
# argument, else build/bench/src/compile, else build/release/src/compile;
# and `tool` to the named helper of the same build tree's bench/ folder
# (durable_copy, side_by_side), unless the environment variable given
# names one. Exits 2 when either is missing.
#   find_binaries SCRIPT_NAME ARGUMENT TOOL_NAME TOOL_OVERRIDE
find_binaries() {
  local script=$1 repo
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  binary=$2
  if [[ -z $binary ]]; then
    for candidate in "$repo/build/bench/src/compile" "$repo/build/release/src/compile"; do
      [[ -x $candidate ]] && binary=$candidate && break
    done
  fi
  if [[ -z $binary || ! -x $binary ]]; then
    echo "$script: no compile binary; build the bench preset or give its path" >&2
    exit 2
  fi
  binary=$(realpath "$binary")
  tool=${4:-$(dirname "$(dirname "$binary")")/bench/$3}
  if [[ ! -x $tool ]]; then
    echo "$script: no $tool; build the bench preset" >&2
    exit 2
  fi
}

# Writes the source of bench/run_vs_cp.sh, 2001 rules of ten characters
# such as "(AB)D=AE N", to `all_good`; and the same patterns with "QX N",
# no phoneme name, for pronunciation to `all_wrong` and, in the last rule
# only, to `last_wrong`, where those are given.
#   write_sources ALL_GOOD [ALL_WRONG LAST_WRONG]
write_sources() {
  awk -v good="$1" -v wrong="${2:-}" -v last="${3:-}" 'BEGIN {
    split("A B D E F G H I K L M N O P R S T U V W Y Z", letters, " ")
    split("AE N|EH D|OW K|IY T|SH M|AA L|UW Z|ER S|AY P|TH R", sounds, "|")
    for (i = 0; i < 2001; i++) {
      pattern = sprintf("(%s%s)%s", letters[int(i / 484) % 22 + 1],
                        letters[int(i / 22) % 22 + 1], letters[i % 22 + 1])
      printf "%s=%s\r\n", pattern, sounds[i % 10 + 1] > good
      if (wrong == "") continue
      printf "%s=QX N\r\n", pattern > wrong
      printf "%s=%s\r\n", pattern, (i == 2000 ? "QX N" : sounds[i % 10 + 1]) > last
    }
  }'
}
