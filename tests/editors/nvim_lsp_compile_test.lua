-- The compile command run from Neovim through the package's snippet, on
-- copies of the test sources in the test's scratch folder: a clean
-- source gives a message, kept in :messages, that names the object
-- written and its size, which is the size of the file beside it; a source
-- with errors gives an error message with the run's report, and no object.
local start = dofile(os.getenv('EXC_TESTS') .. '/nvim_lsp_start.lua')
local finish = start.finish

local shown = {}
local show = vim.lsp.handlers['window/showMessage']
vim.lsp.handlers['window/showMessage'] = function(err, result, ctx, config)
  table.insert(shown, result)
  return show(err, result, ctx, config)
end

-- Copies the sample `sample` here as `name`, opens it, compiles it, and
-- gives the message that answered.
local function compile(sample, name)
  local from = assert(io.open(os.getenv('EXC_TESTS') .. '/' .. sample, 'rb'))
  local bytes = from:read('*a')
  from:close()
  local path = vim.fn.getcwd() .. '/' .. name
  local to = assert(io.open(path, 'wb'))
  to:write(bytes)
  to:close()
  local buffer = start.open(path)
  local before = #shown
  vim.lsp.buf.execute_command({ command = 'compile.compile', arguments = { vim.uri_from_bufnr(buffer) } })
  if not vim.wait(5000, function() return #shown > before end, 20) then
    finish(1, 'no message after compiling ' .. name)
  end
  return shown[#shown]
end

local clean = compile('lsp_sources/crlf-canonical.exc', 'clean.exc')
local size = clean.message:match('clean%.EXS written: (%d+) bytes')
local object = vim.loop.fs_stat(vim.fn.getcwd() .. '/clean.EXS')
if clean.type ~= 3 or not size or not object or object.size ~= tonumber(size) then
  finish(1, 'compiling a clean source: ' .. vim.inspect(clean) .. ', object ' .. vim.inspect(object))
end
if not vim.api.nvim_exec('messages', true):find(clean.message, 1, true) then
  finish(1, ':messages lacks "' .. clean.message .. '"')
end

local failed = compile('errors.exc', 'errors.exc')
if failed.type ~= 1 or not failed.message:find('no object written\nINVALID SYNTAX\n', 1, true)
    or failed.message:find('[\r\a]') or vim.loop.fs_stat(vim.fn.getcwd() .. '/errors.EXS') then
  finish(1, 'compiling a source with errors: ' .. vim.inspect(failed))
end
finish(0, 'the compile command says: ' .. clean.message .. ' / ' .. failed.message)
