-- Neovim's own LSP client with nuvor-lsp, as a musician's editor runs it:
-- open a source, wait for the diagnostics of its mistake, hover a note,
-- apply the quick fix and wait for the mistake to go. What it saw is written
-- as JSON to NUVOR_LSP_REPORT; every wait is bounded.
local server = os.getenv('NUVOR_LSP')
local source = os.getenv('NUVOR_LSP_SOURCE')
local report_path = os.getenv('NUVOR_LSP_REPORT')
local hover_line = tonumber(os.getenv('NUVOR_LSP_HOVER_LINE'))
local hover_column = tonumber(os.getenv('NUVOR_LSP_HOVER_COLUMN'))
local report = {}

local function finish()
  local file = io.open(report_path, 'w')
  file:write(vim.fn.json_encode(report))
  file:close()
  vim.cmd('qa!')
end

local ok, failure = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(source))
  local buffer = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({
    name = 'nuvor',
    cmd = { server },
    root_dir = vim.fn.fnamemodify(source, ':h'),
    flags = { debounce_text_changes = 0 },
  })
  report.started = id ~= nil
  vim.lsp.buf_attach_client(buffer, id)
  local client = vim.lsp.get_client_by_id(id)

  vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20)
  report.diagnostics = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(report.diagnostics,
      { line = d.lnum, column = d.col, severity = d.severity, message = d.message })
  end

  local position = { line = hover_line, character = hover_column }
  local hover = client.request_sync('textDocument/hover', {
    textDocument = vim.lsp.util.make_text_document_params(buffer), position = position,
  }, 5000, buffer)
  report.hover = hover and hover.result and hover.result.contents.value or vim.NIL

  local first = vim.diagnostic.get(buffer)[1]
  local actions = first and client.request_sync('textDocument/codeAction', {
    textDocument = vim.lsp.util.make_text_document_params(buffer),
    range = { start = { line = first.lnum, character = first.col },
              ['end'] = { line = first.lnum, character = first.col } },
    context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buffer, first.lnum) },
  }, 5000, buffer)
  local action = actions and actions.result and actions.result[1]
  report.action = action and action.title or vim.NIL
  if action then
    vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)
    vim.wait(10000, function() return #vim.diagnostic.get(buffer) == 0 end, 20)
  end
  report.after_fix = #vim.diagnostic.get(buffer)
  report.text = vim.api.nvim_buf_get_lines(buffer, 0, -1, false)

  client.stop()
  vim.wait(5000, function() return client.is_stopped() end, 20)
  report.stopped = client.is_stopped()
end)
if not ok then report.failure = tostring(failure) end
finish()
