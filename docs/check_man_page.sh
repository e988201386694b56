#!/usr/bin/env bash
# Renders the manual page and fails on any warning: groff with every
# warning turned on, then mandoc's checks where mandoc is installed.
set -euo pipefail
page=${1:-docs/compile.1}

warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings" >&2
  exit 1
fi

if command -v mandoc >/dev/null; then
  # Warnings and worse; mandoc's style hints (such as long source lines)
  # are no fault of the rendered page.
  status=0
  warnings=$(mandoc -Tlint -W warning "$page" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ -n "$warnings" ]; then
    printf '%s\n' "$warnings" >&2
    exit 1
  fi
fi
echo "$page renders without a warning"
