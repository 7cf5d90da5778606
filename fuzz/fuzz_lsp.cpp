// libFuzzer target: the language server. An input whose first byte is even
// is read as what an editor writes to the server, after a framed session
// start that opens a source and a piece file, so that random frames reach
// every handler. An odd first byte makes the rest a text and a sequence of
// edits: each goes to one open document as an incremental change and to
// another as the whole text, as a simple model of the editor computes it;
// the server's two texts must equal the model's after every edit. Then
// every request is asked about the edited document. A crash, a sanitizer
// report or a failed check (a trap) is the finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/byte_io.hpp"
#include "lsp/server.hpp"

namespace {

using nuvor::lsp::Json;

std::string frame(const Json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Json open_message(const std::string& uri, const std::string& text) {
  return {{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params",
           {{"textDocument",
             {{"uri", uri}, {"languageId", "nuvor"}, {"version", 1}, {"text", text}}}}}};
}

const Json kInitialize = {{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "initialize"},
                          {"params", {{"capabilities", Json::object()}}}};

void frames(std::string_view data) {
  std::string input =
      frame(kInitialize) +
      frame(open_message("file:///fuzz/a.NVS", "T90 :3/4: C4 (EG)8. | \"A\" R2")) +
      frame(open_message("file:///nonexistent-fuzz/b.piece", "piece B\npart a.NVS\n"));
  input.append(data);
  nuvor::MemorySource in(input, 61);
  nuvor::NullSink out;
  nuvor::lsp::ServerOptions options;
  options.largest_message = 1 << 16;
  nuvor::lsp::serve(in, out, options);
}

// The editor's side, written plainly: the byte where a UTF-16 position
// falls, lines split at line feeds, a CR before a line feed no part of the line.
std::size_t model_offset(const std::string& text, std::uint32_t line, std::uint32_t character) {
  std::size_t at = 0;
  for (std::uint32_t l = 0; l < line; ++l) {
    const std::size_t feed = text.find('\n', at);
    if (feed == std::string::npos) return text.size();
    at = feed + 1;
  }
  std::size_t end = text.find('\n', at);
  if (end == std::string::npos) {
    end = text.size();
  } else if (end > at && text[end - 1] == '\r') {
    --end;
  }
  std::uint32_t units = 0;
  while (at < end && units < character) {
    const auto lead = static_cast<unsigned char>(text[at]);
    units += lead >= 0xF0 ? 2 : 1;
    ++at;
    while (at < end && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

Json position(std::uint32_t line, std::uint32_t character) {
  return {{"line", line}, {"character", character}};
}

void request(nuvor::lsp::Server& server, int id, const char* method, const Json& params) {
  server.handle(
      Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump());
}

// Text that is not UTF-8 can't travel in JSON: what a client would send.
std::string as_sent(std::string_view text) {
  return Json::parse(Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace))
      .get<std::string>();
}

void edits(std::string_view data) {
  const std::size_t split = data.find('\xff');
  std::string model = as_sent(data.substr(0, split));
  std::string_view rest = split == std::string_view::npos ? "" : data.substr(split + 1);
  std::string answers;
  nuvor::StringSink sink(answers);
  nuvor::lsp::Server server(sink);
  server.handle(kInitialize.dump());
  const std::string a = "file:///fuzz/incremental.NVS";
  const std::string b = "file:///fuzz/whole.NVS";
  server.handle(open_message(a, model).dump());
  server.handle(open_message(b, model).dump());
  int version = 1;
  while (rest.size() >= 5) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(rest[i]); };
    const std::uint32_t l1 = byte(0) % 8, c1 = byte(1) % 16, l2 = byte(2) % 8, c2 = byte(3) % 16;
    const Json range = {{"start", position(l1, c1)}, {"end", position(l2, c2)}};
    const std::size_t length = std::min<std::size_t>(byte(4) % 16, rest.size() - 5);
    const std::string text = as_sent(rest.substr(5, length));
    rest.remove_prefix(5 + length);
    const std::size_t from = model_offset(model, l1, c1);
    std::size_t to = model_offset(model, l2, c2);
    if (to < from) to = from;
    model.replace(from, to - from, text);
    ++version;
    server.handle(Json{{"jsonrpc", "2.0"},
                       {"method", "textDocument/didChange"},
                       {"params",
                        {{"textDocument", {{"uri", a}, {"version", version}}},
                         {"contentChanges", Json::array({{{"range", range}, {"text", text}}})}}}}
                      .dump());
    server.handle(Json{{"jsonrpc", "2.0"},
                       {"method", "textDocument/didChange"},
                       {"params",
                        {{"textDocument", {{"uri", b}, {"version", version}}},
                         {"contentChanges", Json::array({{{"text", model}}})}}}}
                      .dump());
    const nuvor::lsp::OpenDocument* incremental = server.document(a);
    const nuvor::lsp::OpenDocument* whole = server.document(b);
    if (incremental == nullptr || whole == nullptr) __builtin_trap();
    if (incremental->text.text() != model || whole->text.text() != model) __builtin_trap();
    answers.clear();
  }
  const Json document = {{"uri", a}};
  int id = 10;
  for (std::uint32_t line = 0; line < 3; ++line) {
    for (std::uint32_t character = 0; character < 12; character += 3) {
      request(server, id++, "textDocument/hover",
              {{"textDocument", document}, {"position", position(line, character)}});
    }
  }
  const Json everything = {{"start", position(0, 0)}, {"end", position(99, 0)}};
  request(server, id++, "textDocument/documentSymbol", {{"textDocument", document}});
  request(server, id++, "textDocument/foldingRange", {{"textDocument", document}});
  request(server, id++, "textDocument/inlayHint",
          {{"textDocument", document}, {"range", everything}});
  request(server, id++, "textDocument/semanticTokens/full", {{"textDocument", document}});
  request(server, id++, "textDocument/definition",
          {{"textDocument", document}, {"position", position(0, 0)}});
  request(server, id++, "textDocument/codeAction",
          {{"textDocument", document}, {"range", everything}, {"context", Json::object()}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    frames(rest);
  } else {
    edits(rest);
  }
  return 0;
}
