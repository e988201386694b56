-- After the init.lua snippet of docs/editors.md (nvim_readme_test.sh): a source opens
-- with its file type, the language server attaches, the buffer's omnifunc
-- is the client's, and every completion item of the pronunciation shows
-- with a kind, as the omnifunc turns the server's items into Vim's.
local failures = {}
local function check(ok, message)
  if not ok then
    table.insert(failures, message)
  end
end

vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('EXC_TESTS') .. '/sample.exc'))
local buffer = vim.api.nvim_get_current_buf()
check(vim.bo.filetype == 'exc', 'filetype is "' .. vim.bo.filetype .. '"')
check(vim.bo.omnifunc == 'v:lua.vim.lsp.omnifunc', 'omnifunc is "' .. vim.bo.omnifunc .. '"')
local attached = vim.wait(10000, function()
  return next(vim.lsp.buf_get_clients(buffer)) ~= nil
end, 20)
check(attached, 'no language server attached')

if attached then
  -- After the "=" of "(A)NODE=AE", line 2 of sample.exc.
  local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/completion', {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    position = { line = 1, character = 8 },
  }, 5000) or {}
  local _, answer = next(answers)
  local items = vim.lsp.util.text_document_completion_list_to_complete_items(answer and answer.result or {}, '')
  local kinds = {}
  for _, item in ipairs(items) do
    kinds[item.kind] = (kinds[item.kind] or 0) + 1
  end
  check(#items > 0, 'no completion after "=": ' .. vim.inspect(answer))
  check(kinds.Unknown == nil, vim.inspect(kinds))
  check(kinds.Constant ~= nil and kinds.Text ~= nil, 'kinds ' .. vim.inspect(kinds))
end

if #failures > 0 then
  io.stderr:write(table.concat(failures, '\n'), '\n')
  os.exit(1)
end
io.stderr:write('the snippet of docs/editors.md starts the server, with omnifunc and completion kinds\n')
os.exit(0)
