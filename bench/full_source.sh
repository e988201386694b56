#!/usr/bin/env bash
# Writes to standard output the source the whole-run benchmarks compile:
# 2001 rules of ten characters such as "(AB)D=AE N", as many as the
# exception table takes and about as much text as the store holds.
#
#   bench/full_source.sh [RULES] > source.exc
set -euo pipefail
rules=${1:-2001}
letters=(A B D E F G H I K L M N O P R S T U V W Y Z)
sounds=("AE N" "EH D" "OW K" "IY T" "SH M" "AA L" "UW Z" "ER S" "AY P" "TH R")
for ((i = 0; i < rules; i++)); do
  printf '(%s%s)%s=%s\r\n' "${letters[i / 484 % 22]}" "${letters[i / 22 % 22]}" \
    "${letters[i % 22]}" "${sounds[i % 10]}"
done
