-- SPDX-License-Identifier: MIT
-- Neovim 0.7's own client on kelvash-check --lsp, headless, as the documented
-- init.lua starts it (start_client and buf_attach_client: 0.7 has no
-- vim.lsp.start) on tf.txt saved with a final line feed. Writes what the
-- client received to neovim.out: the diagnostic, the quick fix offered, and,
-- once the line feed is taken away by :set noendofline and :w, whether the
-- diagnostic went and hover on a digit.
--
--   nvim --headless -u init.lua -i NONE tf.txt -c "luafile neovim.lua"
local out = {}
-- Each wait ends once what it waits for has come; the bound, in ms, is far
-- above any machine's need.
local BOUND = 60000
local function say(line)
  table.insert(out, line)
end

-- The client that the documented init.lua started for the kelvash filetype.
local id = nil
vim.wait(BOUND, function()
  local attached = vim.lsp.buf_get_clients(0)
  for client_id, _ in pairs(attached) do
    id = client_id
  end
  return id ~= nil
end, 20)
if id == nil then
  vim.fn.writefile({ 'no client attached' }, 'neovim.out')
  vim.cmd('qa!')
end
local received = vim.wait(BOUND, function()
  return #vim.diagnostic.get(0) > 0
end, 20)
if not received then
  say('no diagnostic')
else
  for _, d in ipairs(vim.diagnostic.get(0)) do
    local lsp = d.user_data and d.user_data.lsp or {}
    say(string.format('%d:%d-%d:%d %s %s', d.lnum, d.col, d.end_lnum, d.end_col,
      tostring(lsp.code), (d.message:gsub('\n', ' | '))))
  end
  local client = vim.lsp.get_client_by_id(id)
  local params = vim.lsp.util.make_range_params()
  params.context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(0) }
  local answer = client.request_sync('textDocument/codeAction', params, BOUND, 0)
  local action = answer and answer.result and answer.result[1]
  say(action and 'code action: ' .. action.title or 'no code action')
  -- Neovim keeps a final line feed as the 'endofline' option, not as text,
  -- so the fix is the one the docs give, as a user types it: setting the
  -- option sends no change, and only the save tells the server.
  vim.cmd('set noendofline')
  vim.cmd('silent write')
  local cleared = vim.wait(BOUND, function()
    return #vim.diagnostic.get(0) == 0
  end, 20)
  say(cleared and 'after :set noendofline and :w: no diagnostic'
    or 'after :set noendofline and :w: still a diagnostic')
  local hover = client.request_sync('textDocument/hover', {
    textDocument = { uri = vim.uri_from_bufnr(0) },
    position = { line = 0, character = 10 },
  }, BOUND, 0)
  say('hover: ' .. (hover and hover.result and hover.result.contents.value or 'none'))
end
vim.fn.writefile(out, 'neovim.out')
vim.lsp.stop_client(id)
vim.wait(BOUND, function()
  return vim.lsp.get_client_by_id(id) == nil
end, 20)
vim.cmd('qa!')
