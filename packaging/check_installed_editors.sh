#!/usr/bin/env bash
# Installs the Debian package on this machine and starts Vim, Neovim and
# Emacs as a user without settings of their own starts them: each must open
# an exception source with its file type, highlighting and ISO-8859-1
# reading from the installed files alone; Vim and Neovim run :make through
# the installed compiler plugin and /usr/bin/compile, and Neovim's snippet
# and Eglot's entry start its language server. The package is purged
# again at the end. Needs root; an editor that is not installed is left out.
#
#   packaging/check_installed_editors.sh [LINUX_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_dir=$(realpath "${1:-$root/build/pkg}")
deb=$(ls -t "$linux_dir"/syllabra-compile_*.deb 2>/dev/null | head -n 1)
[[ -n $deb ]] || { echo "check_installed_editors: no .deb in $linux_dir (cmake --workflow --preset pkg)" >&2; exit 1; }

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
home=$(mktemp -d)
trap 'cd /; rm -rf "$home"; apt-get purge -y -qq syllabra-compile >/dev/null' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache
export EXC_TESTS=$root/tests/editors EXC_INSTALLED=1 PATH=/usr/bin:/bin COMPILE=/usr/bin/compile
cd "$home"
tests=$EXC_TESTS

# Runs one editor check, quiet unless it fails; status 77 is a check that
# skipped itself, for want of a feature of the program.
check() {
  local name=$1 status=0
  shift
  # Standard output is the editor's screen; the failures go to standard error.
  timeout 60 "$@" </dev/null >"$home/$name.out" 2>"$home/$name.log" || status=$?
  if [[ $status == 77 ]]; then
    echo "$name: $(grep -h 'skipped:' "$home/$name.out" "$home/$name.log" | head -n 1)"
  elif [[ $status != 0 ]]; then
    cat "$home/$name.log" >&2
    echo "check_installed_editors: $name failed on the installed package" >&2
    exit 1
  fi
  ran+=("$name")
}

ran=()
# Vim as started at a terminal: the system vimrc, then defaults.vim.
! command -v vim >/dev/null || check Vim vim --not-a-term -i NONE -c "source $tests/vim_test.vim"
! command -v nvim >/dev/null || check Neovim nvim --headless -i NONE -c "source $tests/vim_test.vim"
# The language server from the installed snippet and Eglot entry.
! command -v nvim >/dev/null ||
  EXC_LSP_TEST=hover check "Neovim's language server" nvim --headless -i NONE -c "luafile $tests/nvim_lsp_test.lua"
# --batch loads the system's start files, as an interactive Emacs does.
! command -v emacs >/dev/null ||
  check Emacs emacs --batch -l "$tests/emacs_test.el" --eval '(ert-run-tests-batch-and-exit "^exc-mode-")'
! command -v emacs >/dev/null ||
  check Eglot emacs --batch -l "$tests/emacs_test.el" --eval '(ert-run-tests-batch-and-exit "^exc-eglot-hover")'
echo "installed editor packages checked in: ${ran[*]:-no editor}"
