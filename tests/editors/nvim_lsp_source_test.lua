-- One source of lsp_sources/table.txt, named by EXC_SOURCE, edited in
-- Neovim through the server that the package's snippet starts, as a user
-- would: its diagnostics stand where `compile --check` puts them, before
-- and after an edit made after a non-ASCII character; the quick fix chosen
-- on its line gives NAME-fixed.exc; formatting gives NAME-canonical.exc;
-- and the buffer, written with the package's encoding and the file's line
-- ends, holds the canonical bytes and compiles to the canonical object.
local tests = os.getenv('EXC_TESTS')
local compile = os.getenv('COMPILE')
local sources = tests .. '/lsp_sources/'
local name = os.getenv('EXC_SOURCE')
local start = dofile(tests .. '/nvim_lsp_start.lua')
local finish = start.finish
local failures = {}

local function fail(message)
  table.insert(failures, name .. ': ' .. message)
end

local function read(path)
  local file = assert(io.open(path, 'rb'))
  local bytes = file:read('a')
  file:close()
  return bytes
end

-- The lines of bytes `text` as Neovim holds them: without their line
-- ends, each byte the character of ISO-8859-1 that it is.
local function lines_of(text)
  local lines = {}
  for line in text:gmatch('([^\n]*)\n') do
    table.insert(lines, vim.fn.iconv((line:gsub('\r$', '')), 'latin1', 'utf-8'))
  end
  return lines
end

local function same_lines(what, got, want)
  if not vim.deep_equal(got, want) then
    fail(what .. ':\n' .. vim.inspect(got) .. '\nexpected\n' .. vim.inspect(want))
  end
end

local row
for line in io.lines(sources .. 'table.txt') do
  local file, edit_line, edit_column, text, fix_line = line:match('^(%S+) (%d+) (%d+) (%S+) (%d+)$')
  if file == name then
    row = { line = tonumber(edit_line), column = tonumber(edit_column), text = text, fix = tonumber(fix_line) }
  end
end
if not row then
  finish(1, 'no row for ' .. tostring(name) .. ' in table.txt')
end

-- The findings of `compile --check` in `bytes`, the text of the source at
-- `path`, each as "LINE:FIRST-END kind message" (from 0, in characters,
-- the end after the last one marked), sorted.
local function checked(path, bytes)
  local output = vim.fn.system(
    { compile, '--check', '--diagnostics-format=json', '--stdin-filename', path, '-' }, bytes)
  local found = {}
  for _, finding in ipairs(vim.json.decode(output)) do
    local place = finding.locations[1]
    local first = place.start or place.caret
    local last = place.finish and place.finish['byte-column'] or first['byte-column'] - 1
    table.insert(found, ('%d:%d-%d %s %s'):format(
      first.line - 1, first['byte-column'] - 1, last, finding.kind, finding.message))
  end
  table.sort(found)
  return found
end

local kinds = { [vim.diagnostic.severity.ERROR] = 'error', [vim.diagnostic.severity.WARN] = 'warning' }

-- The buffer's diagnostics as checked() writes findings; the message
-- without the notes that the server adds to it.
local function diagnostics(buffer)
  local found = {}
  for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
    local line = vim.api.nvim_buf_get_lines(buffer, diagnostic.lnum, diagnostic.lnum + 1, true)[1]
    local last = diagnostic.end_col or diagnostic.col
    if diagnostic.end_lnum and diagnostic.end_lnum ~= diagnostic.lnum then
      last = -1
    end
    table.insert(found, ('%d:%d-%d %s %s'):format(diagnostic.lnum, vim.str_utfindex(line, diagnostic.col),
      last < 0 and -1 or vim.str_utfindex(line, last), kinds[diagnostic.severity], diagnostic.message:match('^[^\n]*')))
  end
  table.sort(found)
  return found
end

-- The steps, which end the run; an error among them fails it, rather than
-- leave Neovim waiting.
local function run()
  -- The source is edited in a folder of its own, which the test's ends with.
  local path = vim.fn.getcwd() .. '/' .. name
  local original = read(sources .. name)
  local copy = assert(io.open(path, 'wb'))
  copy:write(original)
  copy:close()

  local buffer = start.open(path)
  local crlf = original:find('\r\n', 1, true) ~= nil
  if vim.bo.fileencoding ~= 'latin1' or vim.bo.fileformat ~= (crlf and 'dos' or 'unix') then
    fail(('read as %s, %s'):format(vim.bo.fileencoding, vim.bo.fileformat))
  end
  same_lines('diagnostics as opened', diagnostics(buffer), checked(path, original))

  -- The edit, and the same text taken out again.
  local line = vim.api.nvim_buf_get_lines(buffer, row.line - 1, row.line, true)[1]
  local at = vim.str_byteindex(line, row.column - 1)
  vim.api.nvim_buf_set_text(buffer, row.line - 1, at, row.line - 1, at, { row.text })
  start.wait_for_diagnostics(buffer)
  local offset = 0
  for _ = 2, row.line do
    offset = original:find('\n', offset + 1, true)
  end
  local edited = original:sub(1, offset + row.column - 1) .. row.text .. original:sub(offset + row.column)
  same_lines('diagnostics after the edit', diagnostics(buffer), checked(path, edited))
  vim.api.nvim_buf_set_text(buffer, row.line - 1, at, row.line - 1, at + #row.text, { '' })
  start.wait_for_diagnostics(buffer)
  same_lines('diagnostics with the edit taken back', diagnostics(buffer), checked(path, original))

  -- The quick fix, chosen as a user chooses it on the finding's line.
  local on_line = vim.diagnostic.get(buffer, { lnum = row.fix - 1 })
  if #on_line == 0 then
    finish(1, table.concat(failures, '\n') .. '\n' .. name .. ': no diagnostic on line ' .. row.fix)
  end
  vim.api.nvim_win_set_cursor(0, { row.fix, on_line[1].col })
  local offered = {}
  vim.ui.select = function(items, _, choose)
    for _, item in ipairs(items) do
      table.insert(offered, item[2].title)
      if item[2].kind == 'quickfix' then
        return choose(item)
      end
    end
    choose(nil)
  end
  local tick = vim.api.nvim_buf_get_changedtick(buffer)
  vim.lsp.buf.code_action()
  vim.wait(5000, function()
    return vim.api.nvim_buf_get_changedtick(buffer) ~= tick
  end, 10)
  same_lines('the buffer after the quick fix (offered: ' .. table.concat(offered, ', ') .. ')',
    vim.api.nvim_buf_get_lines(buffer, 0, -1, true), lines_of(read(sources .. name:gsub('%.exc$', '-fixed.exc'))))

  -- Formatting, by the call of this Neovim.
  local canonical_path = sources .. name:gsub('%.exc$', '-canonical.exc')
  local canonical = read(canonical_path)
  if vim.lsp.buf.format then
    vim.lsp.buf.format({ timeout_ms = 5000 })
  else
    vim.lsp.buf.formatting_sync(nil, 5000)
  end
  same_lines('the buffer after formatting', vim.api.nvim_buf_get_lines(buffer, 0, -1, true), lines_of(canonical))

  -- Written, and compiled.
  vim.cmd('write')
  if read(path) ~= canonical then
    fail('written as ' .. vim.inspect(read(path)) .. ', expected ' .. vim.inspect(canonical))
  end
  local objects = {}
  for i, source in ipairs({ path, canonical_path }) do
    local object = vim.fn.getcwd() .. '/object' .. i .. '.exs'
    vim.fn.system({ compile, source, object })
    objects[i] = vim.fn.filereadable(object) == 1 and read(object) or 'no object of ' .. source
  end
  if objects[1] ~= objects[2] then
    fail('the written source compiles to ' .. vim.inspect(objects[1]) .. ', the canonical to ' .. vim.inspect(objects[2]))
  end

  if #failures > 0 then
    finish(1, table.concat(failures, '\n'))
  end
  finish(0, name .. ': diagnostics, edit, quick fix, formatting and the written source as expected')
end

local ok, failure = xpcall(run, debug.traceback)
if not ok then
  finish(1, name .. ': ' .. failure)
end
