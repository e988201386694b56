#!/usr/bin/env bash
# Neovim set up by the init.lua snippet of docs/editors.md, as it stands there with
# the path of this checkout: nvim_readme_test.lua then checks what it gives.
#
#   nvim_readme_test.sh docs/editors.md
set -euo pipefail
editors=$(dirname "$EXC_RTP")
# The first Lua block of the page's part on Neovim.
snippet=$(awk '/^## Neovim$/ { part = 1 } part && /^```lua$/ { inside = 1; next }
  inside && /^```$/ { exit } inside' "$1")
[[ -n $snippet ]] || { echo "no init.lua snippet in the part on Neovim of $1" >&2; exit 1; }
mkdir -p "$XDG_CONFIG_HOME/nvim"
printf '%s\n' "${snippet//\/path\/to\/editors/$editors}" >"$XDG_CONFIG_HOME/nvim/init.lua"
exec nvim --headless -i NONE -c "luafile $EXC_TESTS/nvim_readme_test.lua"
