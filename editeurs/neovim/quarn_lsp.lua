-- quarn-lsp in Neovim (0.7 and later): every .qn file gets the file type
-- quarn, and the language server, when quarn-lsp is on the PATH. One
-- server serves all the files of a folder.
-- Installed into share/nvim/site/plugin/, where Neovim finds it; or copy
-- it into ~/.config/nvim/plugin/. Settings: vim.g.quarn_lsp_reglages =
-- {quarn = {adresses = true, octets = false}} (the inlay hints, which
-- Neovim shows from 0.10 on with vim.lsp.inlay_hint.enable()).
vim.cmd([[autocmd BufRead,BufNewFile *.qn setfiletype quarn]])

local clients = {}  -- folder -> client id

local function demarre(args)
  if vim.fn.executable("quarn-lsp") == 0 then
    return
  end
  local dossier = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(args.buf), ":p:h")
  local id = clients[dossier]
  if id == nil or vim.lsp.get_client_by_id(id) == nil then
    id = vim.lsp.start_client({
      name = "quarn-lsp",
      cmd = {"quarn-lsp"},
      root_dir = dossier,
      init_options = vim.g.quarn_lsp_reglages,
    })
    clients[dossier] = id
  end
  if id ~= nil then
    vim.lsp.buf_attach_client(args.buf, id)
  end
end

vim.api.nvim_create_autocmd("FileType", {pattern = "quarn", callback = demarre})
