#!/usr/bin/env bash
# Runs one editor test: run_editor_test.sh TOOL[,TOOL...] COMMAND [ARGS...]
# Each TOOL must be on PATH; when one is not, the test is skipped with
# status 77 (the tests' SKIP_RETURN_CODE) and the reason. The test runs in
# a scratch HOME, so that no setting of the user's own reaches the editor.
set -euo pipefail
IFS=, read -r -a tools <<<"$1"
shift
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd "$home"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache "$@" </dev/null
