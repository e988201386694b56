#!/usr/bin/env bash
# Installs the build tree with docs/install.md's commands and opens a source in
# Vim, Neovim and Emacs by the installed packages, as docs/install.md sets each
# editor up for the prefix; Vim and Neovim run :make through the installed
# compile. Two installs:
#   - into ~/.local of a scratch home as a user without root installs it
#     (run as root, as nobody): every file must land under the prefix, and
#     the editors are set up by docs/install.md's lines for ~/.vimrc and
#     ~/.emacs.d/init.el;
#   - as root into /usr/local, made in a mount namespace of the test's own
#     (a scratch /usr/local, copies of /etc/vim and /etc/emacs), followed by
#     docs/install.md's one command that makes Debian's Vim and Emacs read it.
# An editor that is not installed is left out; the second install needs
# root, unshare and Debian's Vim and Emacs, and is skipped without them.
#
#   prefix_install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
tests=$source_dir/tests/editors
readme=$source_dir/docs/install.md

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Prints $1, which docs/install.md must hold as a line of its own.
readme_line() {
  grep -m 1 -F -x -e "$1" "$readme" || { echo "docs/install.md has no line $1" >&2; return 1; }
}

# Runs editor check $1 (the command after it) with the environment in
# ${as[@]}, its output in $scratch/$1.out and .log.
run_editor() {
  local name=$1
  shift
  command -v "$1" >/dev/null || { echo "$name: not installed"; return; }
  # Writable by the user, who reopens them as /dev/stdout and /dev/stderr.
  install -m 666 /dev/null "$scratch/$name.out"
  install -m 666 /dev/null "$scratch/$name.log"
  if ! "${as[@]}" timeout 60 "$@" </dev/null >"$scratch/$name.out" 2>"$scratch/$name.log"; then
    cat "$scratch/$name.log" >&2
    fail "$name, $where"
  else
    echo "$name opens a source, $where"
  fi
}

run_editors() {
  run_editor Vim vim --not-a-term -i NONE -c "source $tests/vim_test.vim"
  run_editor Neovim nvim --headless -i NONE -c "source $tests/vim_test.vim"
  run_editor Emacs emacs --batch "${emacs_start[@]}" -l "$tests/emacs_test.el" \
    --eval '(ert-run-tests-batch-and-exit "^exc-mode-")'
}

# The second install, inside its mount namespace: $scratch is set.
if [[ ${3:-} == --in-namespace ]]; then
  scratch=$4
  for dir in /etc/vim /etc/emacs/site-start.d; do
    mkdir -p "$scratch/etc$dir"
    cp -a "$dir/." "$scratch/etc$dir"
    mount --bind "$scratch/etc$dir" "$dir"
  done
  mount -t tmpfs tmpfs /usr/local
  cmake --install "$build" --strip >"$scratch/system-install.log" 2>&1 ||
    { cat "$scratch/system-install.log" >&2; fail "cmake --install into /usr/local"; }
  command=$(readme_line "echo 'set runtimepath+=/usr/local/share/vim/vimfiles' >> /etc/vim/vimrc.local && ln -s /usr/local/etc/emacs/site-start.d/50syllabra-compile.el /etc/emacs/site-start.d/") &&
    bash -c "$command" || fail "docs/install.md's command for /usr/local"
  home=$scratch/root-home
  mkdir "$home"
  as=(env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin EXC_TESTS="$tests" EXC_INSTALLED=1
    COMPILE=/usr/local/bin/compile)
  emacs_start=()
  where="after the install into /usr/local and docs/install.md's command"
  cd "$home"
  run_editors
  exit $((failures > 0))
fi

skip() {
  echo "skipped: $*"
  exit 77
}

as_user=()
if [[ $(id -u) == 0 ]]; then
  command -v setpriv >/dev/null || skip "setpriv is needed to install as a user other than root"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
scratch=$(mktemp -d)
manifest=$build/install_manifest.txt
saved_manifest=$scratch/install_manifest.saved
restore() {
  if [[ -f $saved_manifest ]]; then cp -p "$saved_manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$scratch"
}
[[ ! -f $manifest ]] || cp -p "$manifest" "$saved_manifest"
trap restore EXIT
chmod 755 "$scratch"
home=$scratch/home
mkdir "$home"
if [[ ${#as_user[@]} -gt 0 ]]; then
  chown nobody:nogroup "$home"
  # The one file of the build tree that an install writes, which a user's
  # own build tree lets the user write.
  install -o nobody -g nogroup -m 644 /dev/null "$manifest"
fi
cd "$home"
prefix=$home/.local
# The user's environment: nothing of the system's own installs in Neovim's
# data folders, the prefix's programs first on PATH.
as=("${as_user[@]}" env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" XDG_DATA_DIRS="$scratch/none"
  EXC_TESTS="$tests" EXC_INSTALLED=1 COMPILE="$prefix/bin/compile")
"${as[@]}" test -r "$build/cmake_install.cmake" || skip "the build tree cannot be read by the other user"
user=$("${as[@]}" id -un)

"${as[@]}" cmake --install "$build" --strip --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install as $user"; }
outside=$(grep -v "^$prefix/" "$manifest" || true)
[[ -z $outside ]] || fail "installed outside the prefix: $outside"
[[ -s $manifest ]] || fail "nothing installed"
while read -r file; do
  [[ -e $file ]] || fail "listed but missing: $file"
done <"$manifest"
[[ $("${as[@]}" "$prefix/bin/compile" --version) == *"EXCEPTION COMPILER"* ]] ||
  fail "the installed compile does not run"

# The lines of docs/install.md for a prefix of one's own; Vim reads the user's vimrc
# in place of its defaults.
{
  readme_line 'set runtimepath+=~/.local/share/vim/vimfiles' || fail "docs/install.md's line for ~/.vimrc"
  echo 'filetype plugin on'
  echo 'syntax on'
} >"$home/.vimrc"
readme_line '(load "~/.local/etc/emacs/site-start.d/50syllabra-compile.el")' >"$home/init.el" ||
  fail "docs/install.md's line for init.el"
emacs_start=(-Q -l "$home/init.el")
where="installed into ~/.local as $user"
run_editors

if [[ $(id -u) != 0 ]] || ! command -v unshare >/dev/null; then
  echo "not tried: the install into /usr/local, which needs root and unshare"
elif [[ ! -d /etc/vim || ! -d /etc/emacs/site-start.d ]]; then
  echo "not tried: the install into /usr/local, which needs Debian's Vim and Emacs"
elif [[ $(command -v cmake) == /usr/local/* ]]; then
  echo "not tried: the install into /usr/local, which would hide this cmake"
else
  unshare --mount --propagation private "$0" "$build" "$source_dir" --in-namespace "$scratch" ||
    fail "the install into /usr/local"
fi
[[ $failures == 0 ]]
