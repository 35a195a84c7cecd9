-- Drives quarn-lsp from Neovim (0.7 and later), run headless:
--   nvim --headless -u NONE -i NONE -n -c "luafile client_neovim.lua"
-- with QUARN_LSP (the server) and PLAN (a JSON file) in the environment.
-- The plan names a source and the operations to make on it; the answers,
-- as Neovim sees them, go to the plan's "sortie" as JSON. Edits (rename,
-- quick fixes) go through Neovim's own edit application, and each edited
-- buffer is written to the file the operation names.
local plan = vim.fn.json_decode(table.concat(vim.fn.readfile(os.getenv("PLAN")), "\n"))
local resultats = {}

local publie = {}
vim.lsp.handlers["textDocument/publishDiagnostics"] = function(err, result, ctx, config)
  vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
  publie[result.uri] = (publie[result.uri] or 0) + 1
end

local function fin(code)
  vim.fn.writefile({vim.fn.json_encode(resultats)}, plan.sortie)
  vim.cmd((code == 0 and "qall!" or "cquit!"))
end

local ok, erreur = pcall(function()
  vim.cmd("edit " .. vim.fn.fnameescape(plan.source))
  local buf = vim.api.nvim_get_current_buf()
  local uri = vim.uri_from_bufnr(buf)
  local id = vim.lsp.start_client({
    cmd = {os.getenv("QUARN_LSP")},
    name = "quarn",
    root_dir = vim.fn.fnamemodify(plan.source, ":p:h"),
    init_options = plan.options,
  })
  vim.lsp.buf_attach_client(buf, id)
  assert(vim.wait(10000, function() return (publie[uri] or 0) > 0 end, 10), "no diagnostics")
  local client = vim.lsp.get_client_by_id(id)
  local original = vim.api.nvim_buf_get_lines(buf, 0, -1, true)

  local function requete(methode, params)
    local reponses = vim.lsp.buf_request_sync(buf, methode, params, 10000)
    assert(reponses and reponses[id], "no answer to " .. methode)
    assert(not reponses[id].err, methode .. ": " .. vim.inspect(reponses[id].err))
    return reponses[id].result
  end
  local function a(op)
    return {textDocument = {uri = uri}, position = {line = op.line, character = op.character}}
  end
  -- Writes the buffer to a file, then puts the source back as it was.
  local function garde_et_retablit(fichier)
    vim.fn.writefile(vim.api.nvim_buf_get_lines(buf, 0, -1, true), fichier)
    vim.api.nvim_buf_set_lines(buf, 0, -1, true, original)
  end

  for _, op in ipairs(plan.operations) do
    local r = vim.NIL
    if op.type == "diagnostics" then
      r = {}
      for _, d in ipairs(vim.diagnostic.get(buf)) do
        table.insert(r, {lnum = d.lnum, col = d.col, end_lnum = d.end_lnum, end_col = d.end_col,
                         severity = d.severity, message = d.message})
      end
    elseif op.type == "hover" then
      r = requete("textDocument/hover", a(op)) or vim.NIL
    elseif op.type == "definition" then
      r = requete("textDocument/definition", a(op)) or vim.NIL
    elseif op.type == "references" then
      local p = a(op)
      p.context = {includeDeclaration = op.declaration}
      r = requete("textDocument/references", p) or vim.NIL
    elseif op.type == "symbols" then
      r = requete("textDocument/documentSymbol", {textDocument = {uri = uri}}) or vim.NIL
    elseif op.type == "brute" then
      -- A request Neovim 0.7 cannot show (inlay hints, semantic tokens),
      -- sent raw from the same client.
      local params = op.params or {}
      params.textDocument = {uri = uri}
      r = requete(op.methode, params) or vim.NIL
    elseif op.type == "completion" then
      r = requete("textDocument/completion", a(op)) or vim.NIL
    elseif op.type == "rename" then
      local avant = publie[uri]
      vim.api.nvim_win_set_cursor(0, {op.line + 1, op.character})
      vim.lsp.buf.rename(op.nom)
      assert(vim.wait(10000, function() return (publie[uri] or 0) > avant end, 10), "rename not applied")
      garde_et_retablit(op.fichier)
      r = true
    elseif op.type == "format" then
      -- Neovim's own formatting: the server's edits, applied by Neovim.
      if vim.lsp.buf.format then
        vim.lsp.buf.format({async = false, timeout_ms = 10000})
      else
        vim.lsp.buf.formatting_sync(nil, 10000)
      end
      garde_et_retablit(op.fichier)
      r = true
    elseif op.type == "fixes" then
      -- Every quick fix offered for the diagnostics, each applied alone.
      r = {}
      local k = 0
      for _, d in ipairs(requete("textDocument/codeAction", {
          textDocument = {uri = uri},
          range = {start = {line = 0, character = 0}, ["end"] = {line = #original, character = 0}},
          context = {diagnostics = {}}}) or {}) do
        k = k + 1
        local fichier = op.prefixe .. k .. ".qn"
        vim.lsp.util.apply_workspace_edit(d.edit, client.offset_encoding)
        garde_et_retablit(fichier)
        table.insert(r, {title = d.title, code = d.diagnostics[1].code, fichier = fichier,
                         preferred = d.isPreferred})
      end
    end
    table.insert(resultats, r)
  end
end)
if not ok then
  io.stderr:write(tostring(erreur) .. "\n")
  fin(1)
else
  fin(0)
end
