#!/usr/bin/env bash
# Builds the Debian package and the Windows zip from two configured build
# trees and checks what they hold: the .deb must pass lintian without an
# error, its changelog must name this version; it is unpacked into a
# scratch root and its installed `compile` must write the same object files
# and report as the build tree's own binary; the zip must hold compile.exe,
# README.md, the pages of docs/ (as the .deb does) and the manual page beside
# them, and compile.exe must need no DLL beyond those of Windows itself. Both hold
# the editor packages of editors/, and the VS Code extension when the build
# trees name one (COMPILE_VSIX), and the Emacs start file. With Wine at
# hand, the unpacked compile.exe must write the same object files too, and
# Vim, Neovim and Emacs set up by the Windows steps of docs/install.md must work with
# the zip's packages and compile.exe.
#
#   packaging/check_packages.sh [LINUX_BUILD_DIR [MINGW_BUILD_DIR]]
#
# The defaults are build/pkg and build/mingw, made by
#   cmake --preset pkg && cmake --preset mingw
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_dir=$(realpath "${1:-$root/build/pkg}")
mingw_dir=$(realpath "${2:-$root/build/mingw}")

fail() {
  echo "check_packages: $*" >&2
  exit 1
}

for dir in "$linux_dir" "$mingw_dir"; do
  [[ -f $dir/CMakeCache.txt ]] || fail "$dir is not a configured build tree (cmake --preset pkg / mingw)"
done

# shellcheck source=../tests/windows/wine_server.sh
source "$root/tests/windows/wine_server.sh"
scratch=$(mktemp -d)
trap 'wine_server_stop; rm -rf "$scratch"' EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_dir/CMakeCache.txt")

# The newest package of the given kind in a build tree, after making it.
build_package() {
  local dir=$1 generator=$2 pattern=$3
  cmake --build "$dir" >/dev/null
  (cd "$dir" && cpack -G "$generator" >/dev/null)
  local package
  package=$(ls -t "$dir"/$pattern 2>/dev/null | head -n 1)
  [[ -n $package ]] || fail "cpack -G $generator made no $pattern in $dir"
  echo "$package"
}

# Runs the compiler $1 (with the wrapper in $wrapper, if any) in a fresh copy
# of the example with the remaining arguments; leaves the output and the
# object file in directory $scratch/$2. A run under Wine that loses the
# Wine server is run once more; a second loss fails the check.
wrapper=()
run_example() {
  local binary=$1 place=$2
  shift 2
  local attempt status
  for attempt in 1 2; do
    rm -rf "${scratch:?}/$place"
    mkdir -p "$scratch/$place"
    cp "$root/examples/medical.exc" "$scratch/$place/"
    status=0
    (cd "$scratch/$place" && "${wrapper[@]}" "$binary" "$@" </dev/null >report.txt 2>errors.txt) ||
      status=$?
    wine_server_lost "$scratch/$place/errors.txt" || break
    [[ $attempt == 1 ]] || fail "$place: the Wine server was lost twice (infrastructure failure)"
    echo "retry $place: the Wine server was lost (not a failure of compile.exe)"
  done
  cat "$scratch/$place/errors.txt" >&2
  rm -f "$scratch/$place/errors.txt"
  return "$status"
}

# The object files and reports of both compilers must be the same bytes.
compare_runs() {
  local first=$1 second=$2 label=$3
  local layout options
  for layout in plain chained autoload; do
    case $layout in
      plain) options=() ;;
      chained) options=(/C) ;;
      autoload) options=(/A) ;;
    esac
    wrapper=("${first_wrapper[@]}")
    run_example "$first" "$label-first-$layout" medical.exc medical.obj "${options[@]}"
    wrapper=()
    run_example "$second" "$label-second-$layout" medical.exc medical.obj "${options[@]}"
    cmp "$scratch/$label-first-$layout/medical.obj" "$scratch/$label-second-$layout/medical.obj" ||
      fail "$label: $layout object file differs from the build tree's"
    cmp "$scratch/$label-first-$layout/report.txt" "$scratch/$label-second-$layout/report.txt" ||
      fail "$label: $layout report differs from the build tree's"
  done
}

echo "== Debian package"
deb=$(build_package "$linux_dir" DEB 'syllabra-compile_*.deb')
echo "$deb"
[[ $(dpkg-deb -f "$deb" Package) == syllabra-compile ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version is not $version"
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no maintainer"
dpkg-deb -x "$deb" "$scratch/root"
installed=$scratch/root/usr/bin/compile
[[ -x $installed ]] || fail "no usr/bin/compile in the package"
man_page=$scratch/root/usr/share/man/man1/compile.1.gz
[[ -f $man_page ]] || fail "no compressed man page in the package"
cmp "$root/docs/compile.1" <(gzip -dc "$man_page") || fail "the man page is not docs/compile.1"
doc=$scratch/root/usr/share/doc/syllabra-compile
cmp "$root/README.md" "$doc/README.md" || fail "README"
for page in "$root"/docs/*.md; do
  cmp "$page" "$doc/docs/${page##*/}" || fail "no docs/${page##*/} in the package"
done
cmp "$root/packaging/copyright" "$doc/copyright" || fail "no copyright file in the package"
cmp "$root/packaging/changelog" <(gzip -dc "$doc/changelog.gz") || fail "no changelog in the package"
# The changelog's newest entry is this version, by the package's maintainer.
[[ $(head -n 1 "$root/packaging/changelog") == "syllabra-compile ($version) "* ]] ||
  fail "packaging/changelog: the newest entry is not version $version"
grep -m 1 '^ -- ' "$root/packaging/changelog" | grep -qF " -- $(dpkg-deb -f "$deb" Maintainer)  " ||
  fail "packaging/changelog: the newest entry is not by the package's maintainer"
[[ $(dpkg-deb -f "$deb" Suggests) == *elpa-eglot* ]] || fail "the package does not suggest elpa-eglot"
if command -v man >/dev/null; then
  warnings=$(man --warnings -l "$man_page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man page: $warnings"
fi
if command -v lintian >/dev/null; then
  lintian --allow-root --fail-on error "$deb" || fail "lintian finds errors in $deb"
  echo "lintian: no error"
else
  echo "no lintian: the package is not checked by Debian's rules"
fi
# The editor packages, each file as in the tree, in the folders the
# editors read: TREE_FILE DEB_PATH ZIP_PATH (relative to the zip's folder).
editor_files=()
for file in ftdetect/exc.vim syntax/exc.vim ftplugin/exc.vim compiler/compile.vim; do
  editor_files+=("editors/vim/$file" "usr/share/vim/vimfiles/$file" "editors/vim/$file"
    "editors/vim/$file" "usr/share/nvim/site/$file" "editors/vim/$file")
done
editor_files+=(editors/nvim/lua/syllabra_compile/lsp.lua usr/share/nvim/site/lua/syllabra_compile/lsp.lua
  editors/nvim/lua/syllabra_compile/lsp.lua
  editors/emacs/exc-mode.el usr/share/emacs/site-lisp/syllabra-compile/exc-mode.el editors/emacs/exc-mode.el)
vsix=$(sed -n 's/^COMPILE_VSIX:FILEPATH=//p' "$linux_dir/CMakeCache.txt")
if [[ -n $vsix ]]; then
  editor_files+=("$vsix" "usr/share/syllabra-compile/$(basename "$vsix")" "editors/vscode/$(basename "$vsix")")
else
  echo "no COMPILE_VSIX in $linux_dir: the packages hold no VS Code extension"
fi
# Checks the editor files of an unpacked package: $1 the unpacked root,
# $2 the index of the path in each row (1 deb, 2 zip).
check_editor_files() {
  local unpacked=$1 column=$2 i
  for ((i = 0; i < ${#editor_files[@]}; i += 3)); do
    local tree=${editor_files[i]} packed=$unpacked/${editor_files[i + column]}
    [[ $tree == /* ]] || tree=$root/$tree
    [[ -f $packed ]] || fail "no ${editor_files[i + column]} in the package"
    cmp -s "$tree" "$packed" || fail "${editor_files[i + column]} differs from $tree"
  done
}
check_editor_files "$scratch/root" 1
start_file=etc/emacs/site-start.d/50syllabra-compile.el
grep -qF '"/usr/share/emacs/site-lisp/syllabra-compile"' "$scratch/root/$start_file" ||
  fail "$start_file does not name the folder of exc-mode.el"
[[ $(dpkg-deb -I "$deb" conffiles) == "/$start_file" ]] || fail "/$start_file is not a conffile"
echo "editor packages in the Debian package"

first_wrapper=()
compare_runs "$installed" "$linux_dir/src/compile" deb
[[ $("$installed" --version) == *"$version"* ]] || fail "installed compile is not version $version"
echo "installed compile writes the build tree's object files"

# The line of the Windows steps of docs/install.md that matches the pattern $1 (the
# line without its indent), with the unpacked folder $2 for the folder of
# the steps.
windows_step() {
  local line
  line=$(grep -m 1 -E "^ *$1\$" "$root/docs/install.md") || fail "the Windows steps of docs/install.md have no line $1"
  line=${line#"${line%%[! ]*}"}
  echo "${line//C:\/syllabra-compile/$2}"
}

# Vim, Neovim and Emacs set up by the Windows steps of docs/install.md with the
# unpacked zip's folder $1, the Linux editors standing in for the Windows
# ones, and compile.exe under Wine as their compile: each must open a
# source by the zip's packages, Vim and Neovim run :make through it, and
# Neovim's snippet starts it as the language server.
check_zip_editors() {
  local folder=$1 home=$scratch/zip-home name status
  mkdir -p "$home/bin" "$home/.config/nvim"
  printf '#!/bin/sh\nexec wine %q "$@"\n' "$exe" >"$home/bin/compile"
  chmod +x "$home/bin/compile"
  {
    windows_step 'set runtimepath\+=C:/syllabra-compile/editors/vim' "$folder"
    echo 'filetype plugin on'
    echo 'syntax on'
  } >"$home/.vimrc"
  # The snippet of docs/editors.md's part on Neovim, as the steps have it used.
  awk '/^## Neovim$/ { part = 1 } part && /^```lua$/ { inside = 1; next }
    inside && /^```$/ { exit } inside' "$root/docs/editors.md" |
    sed "s|/path/to|$folder|g" >"$home/.config/nvim/init.lua"
  windows_step '\(load "C:/syllabra-compile/editors/emacs/50syllabra-compile.el"\)' "$folder" \
    >"$home/init.el"
  local tests=$root/tests/editors
  # Each editor: its name, its program and the command that checks it.
  local editors=(
    Vim vim "vim --not-a-term -i NONE -c 'source $tests/vim_test.vim'"
    Neovim nvim "nvim --headless -i NONE -c 'source $tests/vim_test.vim'"
    "Neovim's language server" nvim "nvim --headless -i NONE -c 'luafile $tests/nvim_readme_test.lua'"
    Emacs emacs "emacs --batch -Q -l $home/init.el -l $tests/emacs_test.el --eval '(ert-run-tests-batch-and-exit \"^exc-mode-\")'"
  )
  for ((i = 0; i < ${#editors[@]}; i += 3)); do
    name=${editors[i]}
    command -v "${editors[i + 1]}" >/dev/null || { echo "$name: not installed"; continue; }
    status=0
    (cd "$home" && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
      XDG_DATA_DIRS=$home/none WINEPREFIX=$wine_prefix PATH=$home/bin:/usr/bin:/bin \
      EXC_TESTS=$tests EXC_INSTALLED=1 timeout 120 sh -c "${editors[i + 2]}" \
      </dev/null >"$home/$name.out" 2>"$home/$name.log") || status=$?
    if [[ $status != 0 ]]; then
      cat "$home/$name.log" >&2
      fail "$name set up by the Windows steps of docs/install.md with the zip's packages"
    fi
  done
  echo "the zip's editor packages, set up by the Windows steps of docs/install.md, run compile.exe"
}

echo "== Windows zip"
zip=$(build_package "$mingw_dir" ZIP 'syllabra-compile-*-windows-x86_64.zip')
echo "$zip"
listing=$(unzip -Z1 "$zip")
grep -qx "[^/]*/bin/compile.exe" <<<"$listing" || fail "no bin/compile.exe in the zip"
grep -qx "[^/]*/README.md" <<<"$listing" || fail "no README.md in the zip"
for page in "$root"/docs/*.md "$root"/docs/compile.1; do
  grep -qx "[^/]*/docs/${page##*/}" <<<"$listing" || fail "no docs/${page##*/} in the zip"
done
grep -qx "[^/]*/editors/emacs/50syllabra-compile.el" <<<"$listing" || fail "no Emacs start file in the zip"
unzip -q "$zip" -d "$scratch/zip"
exe=$(echo "$scratch"/zip/*/bin/compile.exe)
check_editor_files "$(dirname "$(dirname "$exe")")" 2
echo "editor packages in the zip"
objdump=$(command -v x86_64-w64-mingw32-objdump || true)
if [[ -n $objdump ]]; then
  # Static linking: only the DLLs that every Windows has (advapi32 for the
  # access lists of replaced files).
  extra=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | grep -vix -e kernel32.dll -e msvcrt.dll -e advapi32.dll || true)
  [[ -z $extra ]] || fail "compile.exe needs further DLLs: $extra"
fi
if command -v wine >/dev/null; then
  export WINEDEBUG=-all
  wine_prefix=${WINEPREFIX:-$HOME/.wine}
  wine_server_start
  first_wrapper=(wine)
  compare_runs "$exe" "$linux_dir/src/compile" zip
  echo "compile.exe under Wine writes the Linux build's object files"
  check_zip_editors "$(dirname "$(dirname "$exe")")"
else
  echo "no wine: compile.exe not run"
fi
echo "packages checked"
