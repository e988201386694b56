#!/usr/bin/env bash
# The end-to-end suite against the Windows build: the e2e binary runs
# compile.exe under Wine in place of the Linux compile. COMPILE_HOST=windows
# tells the runner so; the cases that hold on POSIX only skip themselves,
# and the exit status is the suite's.
#
#   tests/e2e/run_under_wine.sh [E2E_TEST [COMPILE_EXE [GTEST_FLAG...]]]
#
# The defaults are build/release/tests/e2e/e2e_test and
# build/mingw/src/compile.exe. The run uses a Wine prefix of its own, made
# fresh and removed afterwards, unless WINEPREFIX names one. One Wine server
# serves the whole suite; a case whose run loses it anyway ("wine client
# error: ... recvmsg: Connection reset by peer") is run once more by the
# runner, and fails when it loses it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
e2e_test=$(realpath -m "${1:-$root/build/release/tests/e2e/e2e_test}")
compile_exe=$(realpath -m "${2:-$root/build/mingw/src/compile.exe}")
shift $(($# < 2 ? $# : 2))
for file in "$e2e_test" "$compile_exe"; do
  [[ -f $file ]] || { echo "run_under_wine.sh: no $file" >&2; exit 2; }
done

# Nothing of the run reads the caller's standard input, which may be a
# terminal or closed.
exec </dev/null
export WINEDEBUG=-all

own_prefix=
if [[ -z ${WINEPREFIX:-} ]]; then
  own_prefix=$(mktemp -d "${TMPDIR:-/tmp}/compile-wine-XXXXXX")
  export WINEPREFIX=$own_prefix
fi
# shellcheck source=../windows/wine_server.sh
source "$root/tests/windows/wine_server.sh"
# shellcheck disable=SC2317  # run by the trap
finish() {
  wine_server_stop
  if [[ -n $own_prefix ]]; then rm -rf "$own_prefix"; fi
}
trap finish EXIT

# A server that stays up between the runs: without one every run starts
# Wine afresh, some 2.5 s instead of some 40 ms, and may meet a server that
# is shutting down. It fails when a server already serves the prefix; that
# one is used then, and left running. It stays in the background, so it
# gets none of the caller's streams.
wine_server_start
if [[ -z $wine_own_server && -n $own_prefix ]]; then
  echo "run_under_wine.sh: cannot start wineserver" >&2
  exit 2
fi
# The first program of a server starts Wine's own background processes
# (services, explorer and so on), which keep the standard streams they
# inherit. Started here, they hold /dev/null rather than the pipes of the
# first case, whose run would otherwise never see its output end. This run
# also fills a new prefix.
if ! wine "$compile_exe" --version >/dev/null 2>&1; then
  echo "run_under_wine.sh: $compile_exe does not run under Wine" >&2
  exit 2
fi

status=0
COMPILE_HOST=windows COMPILE_BINARY=$compile_exe COMPILE_WRAPPER=wine \
  "$e2e_test" "$@" || status=$?
exit "$status"
