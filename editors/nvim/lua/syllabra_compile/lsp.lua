-- Starts the language server of exception sources, `compile --lsp`, for
-- every buffer of file type "exc", in Neovim 0.7 and later, with
-- completion from it as the buffer's omnifunc. In init.lua:
--
--   require('syllabra_compile.lsp').setup()
--
-- The table given to setup() or start() is merged into the client's
-- configuration: { cmd = { '/opt/syllabra/bin/compile', '--lsp' } } runs
-- another program, and any other field of vim.lsp.start_client() may be
-- given too. One server runs per folder of sources.
local M = {}

-- The configuration of the client for buffer bufnr.
function M.config(bufnr, opts)
  local name = vim.api.nvim_buf_get_name(bufnr)
  return vim.tbl_extend('force', {
    name = 'compile',
    cmd = { 'compile', '--lsp' },
    root_dir = vim.fn.fnamemodify(name, ':p:h'),
  }, opts or {})
end

-- The id of the client for buffer bufnr: the one already running for its
-- folder, or a new one; nil when the server could not be started.
local function attach(bufnr, config)
  if vim.lsp.start then -- 0.8 and later find a running client themselves
    return vim.lsp.start(config, { bufnr = bufnr })
  end
  for _, client in pairs(vim.lsp.get_active_clients()) do
    if client.name == config.name and client.config.root_dir == config.root_dir then
      vim.lsp.buf_attach_client(bufnr, client.id)
      return client.id
    end
  end
  local id = vim.lsp.start_client(config)
  if id then
    vim.lsp.buf_attach_client(bufnr, id)
  end
  return id
end

-- Starts the server for buffer bufnr (0 or nil: the current one), or
-- attaches the one already running for its folder, and lets CTRL-X CTRL-O
-- complete from it. Returns the client id, or nil when the server could
-- not be started.
function M.start(bufnr, opts)
  if bufnr == nil or bufnr == 0 then
    bufnr = vim.api.nvim_get_current_buf()
  end
  local id = attach(bufnr, M.config(bufnr, opts))
  if id then
    vim.bo[bufnr].omnifunc = 'v:lua.vim.lsp.omnifunc'
  end
  return id
end

-- Starts or attaches the server whenever a buffer gets file type "exc".
function M.setup(opts)
  local group = vim.api.nvim_create_augroup('syllabra_compile_lsp', { clear = true })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = 'exc',
    callback = function(args)
      M.start(args.buf, opts)
    end,
  })
end

return M
