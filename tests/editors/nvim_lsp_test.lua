-- The Neovim snippet starts `compile --lsp` for errors.exc, and the
-- server's diagnostics stand where errors_expected.txt puts the errors and
-- warnings (its notes are part of them), each range covering the column. Skipped, with status 77, when the
-- program does not answer the initialize request.
local tests = os.getenv('EXC_TESTS')
local editors = os.getenv('EXC_RTP'):gsub('/vim$', '')
vim.opt.runtimepath = { editors .. '/vim', editors .. '/nvim', os.getenv('VIMRUNTIME') }
vim.cmd('filetype plugin on')

local function finish(status, message)
  io.stderr:write(message, '\n')
  os.exit(status)
end

local initialized, stopped = false, false
require('syllabra_compile.lsp').setup({
  cmd = { os.getenv('COMPILE'), '--lsp' },
  on_init = function()
    initialized = true
  end,
  on_exit = function()
    stopped = true
  end,
})
vim.cmd('edit ' .. vim.fn.fnameescape(tests .. '/errors.exc'))
local buffer = vim.api.nvim_get_current_buf()

local expected = {}
for row in io.lines(tests .. '/errors_expected.txt') do
  local line, col, kind, text = row:match('^(%d+) (%d+) ([ew]) (.*)$')
  if line then
    table.insert(expected, { tonumber(line) - 1, tonumber(col) - 1, kind, text })
  end
end

vim.wait(10000, function()
  return stopped or (initialized and #vim.diagnostic.get(buffer) >= #expected)
end, 20)
if not initialized then
  finish(77, 'skipped: compile --lsp does not answer an initialize request')
end

local severities = { e = vim.diagnostic.severity.ERROR, w = vim.diagnostic.severity.WARN }
local found = vim.diagnostic.get(buffer)
table.sort(found, function(a, b)
  return a.lnum < b.lnum
end)
table.sort(expected, function(a, b)
  return a[1] < b[1]
end)
local failures = {}
if #found ~= #expected then
  table.insert(failures, ('%d diagnostics, %d expected'):format(#found, #expected))
end
for i = 1, math.min(#found, #expected) do
  local got, want = found[i], expected[i]
  -- The range covers the column (a missing "=" may be marked from the ")"
  -- to the line's end).
  if got.lnum ~= want[1] or got.col > want[2] or (got.end_col or got.col) < want[2]
      or got.severity ~= severities[want[3]] or not got.message:find(want[4], 1, true) then
    table.insert(failures, ('diagnostic %d: %d:%d %s "%s", expected %d:%d %s "%s"'):format(
      i, got.lnum + 1, got.col + 1, got.severity, got.message, want[1] + 1, want[2] + 1, want[3], want[4]))
  end
end
if #failures > 0 then
  finish(1, table.concat(failures, '\n'))
end
finish(0, 'diagnostics of compile --lsp in place')
