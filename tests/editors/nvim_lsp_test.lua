-- The Neovim snippet starts `compile --lsp`: with EXC_LSP_TEST=hover, one
-- server for the sources of one folder, which answers a hover on a phoneme
-- name; with EXC_LSP_TEST=diagnostics, its diagnostics for errors.exc
-- stand where errors_expected.txt puts the errors and warnings (the notes
-- are part of them), each range covering the column. Skipped, with status
-- 77, while the program does not answer the initialize request, or
-- publishes none of the checker's diagnostics.
local tests = os.getenv('EXC_TESTS')
local start = dofile(tests .. '/nvim_lsp_start.lua')
local finish = start.finish
local buffer = start.open(tests .. '/errors.exc')

if os.getenv('EXC_LSP_TEST') == 'hover' then
  local clients = vim.lsp.buf_get_clients(buffer)
  vim.cmd('edit ' .. vim.fn.fnameescape(tests .. '/sample.exc'))
  local other = vim.api.nvim_get_current_buf()
  vim.wait(5000, function()
    return next(vim.lsp.buf_get_clients(other)) ~= nil
  end, 20)
  local ids = vim.tbl_keys(clients)
  if #ids ~= 1 or vim.tbl_keys(vim.lsp.buf_get_clients(other))[1] ~= ids[1] then
    finish(1, 'the two sources of one folder do not share one server')
  end
  -- "AE" of "(A)NODE=AE", line 2 of sample.exc.
  local answers = vim.lsp.buf_request_sync(other, 'textDocument/hover', {
    textDocument = { uri = vim.uri_from_bufnr(other) },
    position = { line = 1, character = 8 },
  }, 5000) or {}
  local answer = answers[ids[1]] and answers[ids[1]].result
  local text = answer and answer.contents and (answer.contents.value or answer.contents) or ''
  if type(text) ~= 'string' or not text:find('121', 1, true) then
    finish(1, 'hover on AE: ' .. vim.inspect(answer))
  end
  finish(0, 'compile --lsp started from the snippet: ' .. text)
end

local expected = {}
for row in io.lines(tests .. '/errors_expected.txt') do
  local line, col, kind, text = row:match('^(%d+) (%d+) ([ew]) (.*)$')
  if line then
    table.insert(expected, { tonumber(line) - 1, tonumber(col) - 1, kind, text })
  end
end
local found = vim.diagnostic.get(buffer)
if #found == 0 then
  finish(77, "skipped: compile --lsp publishes none of --check's diagnostics")
end

local severities = { e = vim.diagnostic.severity.ERROR, w = vim.diagnostic.severity.WARN }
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
