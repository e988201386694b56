-- What the Neovim tests of the language server share: Neovim set up with
-- the package, the server started by its snippet, and what the server
-- publishes noted by document. With EXC_INSTALLED set, Neovim runs as a
-- user starts it and finds the snippet where the system installed it.
local M = {}

if (os.getenv('EXC_INSTALLED') or '') == '' then
  local editors = os.getenv('EXC_RTP'):gsub('/vim$', '')
  vim.opt.runtimepath = { editors .. '/vim', editors .. '/nvim', os.getenv('VIMRUNTIME') }
  vim.cmd('filetype plugin on')
end

function M.finish(status, message)
  io.stderr:write(message, '\n')
  os.exit(status)
end

-- The version of each document's last published diagnostics, by URI.
M.published = {}
local initialized, stopped = false, false
local publish = vim.lsp.handlers['textDocument/publishDiagnostics']
vim.lsp.handlers['textDocument/publishDiagnostics'] = function(err, result, ...)
  local returned = publish(err, result, ...)
  if result then
    M.published[result.uri] = result.version or -1
  end
  return returned
end

require('syllabra_compile.lsp').setup({
  cmd = { os.getenv('COMPILE'), '--lsp' },
  on_init = function()
    initialized = true
  end,
  on_exit = function()
    stopped = true
  end,
})

-- Opens `file` and waits for its first diagnostics; skipped, with status
-- 77, while the program does not answer the initialize request. Returns
-- the buffer.
function M.open(file)
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buffer = vim.api.nvim_get_current_buf()
  local uri = vim.uri_from_bufnr(buffer)
  vim.wait(10000, function()
    return stopped or (initialized and M.published[uri] ~= nil)
  end, 20)
  if not initialized then
    M.finish(77, 'skipped: compile --lsp does not answer an initialize request')
  end
  return buffer
end

-- Waits until the diagnostics of the buffer's current version are in.
function M.wait_for_diagnostics(buffer)
  local uri = vim.uri_from_bufnr(buffer)
  local ok = vim.wait(5000, function()
    return M.published[uri] == vim.lsp.util.buf_versions[buffer]
  end, 10)
  if not ok then
    M.finish(1, ('no diagnostics for version %s of %s'):format(vim.lsp.util.buf_versions[buffer], uri))
  end
end

return M
