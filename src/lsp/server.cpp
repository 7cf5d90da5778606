/*
 * Runs the language server: serve takes frames one after another and gives each message to handle,
 * which checks its shape and passes it on as a request, which gets an answer, or a notification,
 * which gets none. Open documents are kept by URI; opening or changing one analyses it and
 * publishes its diagnostics at once. A source's text also counts for the open pieces that list it,
 * so those are analysed again after it. Initialization comes first, because it settles the
 * position encoding that documents are opened with.
 */
#include "lsp/server.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lsp/diagnostic_json.hpp"
#include "lsp/message_framing.hpp"
#include "lsp/source_tokens.hpp"
#include "piece/piece_file.hpp"

namespace nuvor::lsp {

namespace {

constexpr std::string_view kServerName = "nuvor-lsp";
constexpr std::string_view kServerVersion = "1.0";

// The encodings the client offers, in its order of preference; the first we
// know wins. Without any offer the protocol's default stands.
PositionEncoding chosen_encoding(const Json& params, std::string& name) {
  // Set first, so that the early returns below leave a name that agrees with the encoding they
  // return.
  name = "utf-16";
  const Json* general = nullptr;
  // Reading a missing key of a const Json is undefined, so each step asks with contains first.
  if (params.contains("capabilities") && params["capabilities"].is_object() &&
      params["capabilities"].contains("general"))
    general = &params["capabilities"]["general"];
  if (general == nullptr || !general->is_object() || !general->contains("positionEncodings") ||
      !(*general)["positionEncodings"].is_array())
    return PositionEncoding::kUtf16;
  for (const Json& offered : (*general)["positionEncodings"]) {
    // Offers that are no string or not known are passed over: "utf-7" and then "utf-8" gives
    // UTF-8.
    if (!offered.is_string()) continue;
    const std::string each = offered.get<std::string>();
    if (each == "utf-16" || each == "utf-8" || each == "utf-32") {
      name = each;
      return each == "utf-8"    ? PositionEncoding::kUtf8
             : each == "utf-32" ? PositionEncoding::kUtf32
                                : PositionEncoding::kUtf16;
    }
  }
  return PositionEncoding::kUtf16;
}

// The order counts: in the protocol a token names its type by its index in this list, so the names
// must stand in the order of the numbers the tokens use.
Json token_legend() {
  Json types = Json::array();
  for (std::string_view name : kTokenClassNames) types.push_back(name);
  return Json{{"tokenTypes", std::move(types)}, {"tokenModifiers", Json::array()}};
}

// The text of a file, up to the largest message the server takes; none when
// it can't be read or is not a regular file.
std::optional<std::string> read_file(const std::string& path, std::size_t largest) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer and hold up the whole server;
  // the file type can be checked only once it is open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info;
  std::optional<std::string> text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) <= largest) {
    text.emplace();
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0) {
        text.reset();
        break;
      }
      if (got == 0) break;
      text->append(buffer, static_cast<std::size_t>(got));
      // The size was checked before, but the file may have grown since, so the limit is kept while
      // reading too.
      if (text->size() > largest) {
        text.reset();
        break;
      }
    }
  }
  ::close(fd);
  return text;
}

// Null, fractions and booleans are refused; the caller then answers with a null id.
bool valid_id(const Json& id) {
  return id.is_number_integer() || id.is_string();
}

}  // namespace

Server::Server(ByteSink& out, const ServerOptions& options) : out_(out), options_(options) {}

const OpenDocument* Server::document(const std::string& uri) const {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

void Server::send(const Json& message) {
  // By default dump throws on bytes that are not UTF-8; with replace the message still goes out.
  outgoing_ = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  write_message(out_, outgoing_);
}

void Server::send_error(const Json& id, int code, std::string_view message) {
  send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// For input whose id can't be known, JSON-RPC asks for an error with a null id.
void Server::refuse(int code, std::string_view message) {
  send_error(nullptr, code, message);
}

void Server::handle(std::string_view body) {
  // With exceptions turned off, text that is not JSON gives a discarded value, which has to be
  // checked before any other use.
  Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) return refuse(kParseError, "the message is not JSON");
  if (!message.is_object()) return refuse(kInvalidRequest, "a message is one JSON object");
  const bool has_id = message.contains("id");
  const Json id = has_id ? message["id"] : Json();
  if (!message.contains("method")) {
    // An answer to a request of ours; the server sends none it waits for.
    if (has_id && (message.contains("result") || message.contains("error"))) return;
    return send_error(has_id && valid_id(id) ? id : Json(), kInvalidRequest,
                      "the message has no method");
  }
  if (!message["method"].is_string() || (has_id && !valid_id(id)))
    return send_error(has_id && valid_id(id) ? id : Json(), kInvalidRequest,
                      "the method must be a string and the id a number or a string");
  const std::string method = message["method"].get<std::string>();
  // Missing parameters become an empty object, so a handler that needs a field fails on that field
  // like any other bad request.
  const Json params = message.contains("params") ? message["params"] : Json::object();
  if (has_id) {
    handle_request(id, method, params);
  } else {
    handle_notification(method, params);
  }
}

void Server::handle_request(const Json& id, const std::string& method, const Json& params) {
  // The order of the two checks matters: before initialization only "initialize" gets past, and
  // after shutdown no request does.
  if (!initialized_ && method != "initialize")
    return send_error(id, kServerNotInitialized, "the server is not initialized yet");
  if (shut_down_) return send_error(id, kInvalidRequest, "the server is shutting down");
  try {
    // The result is complete before anything is sent, so a handler that throws leads to one error
    // answer and never to half a result.
    Json result = answer(method, params);
    send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  } catch (const RpcError& error) {
    send_error(id, error.code, error.message);
  } catch (const Json::exception& error) {
    send_error(id, kInvalidParams,
               std::string("the parameters don't fit the method: ") + error.what());
  }
}

Json Server::answer(const std::string& method, const Json& params) {
  if (method == "initialize") return initialize(params);
  if (method == "shutdown") {
    shut_down_ = true;
    // Becomes a null result, which the protocol expects as the answer to a shutdown.
    return nullptr;
  }
  if (method == "textDocument/hover") return hover(params);
  if (method == "textDocument/documentSymbol") return document_symbol(params);
  if (method == "textDocument/foldingRange") return folding_range(params);
  if (method == "textDocument/inlayHint") return inlay_hint(params);
  if (method == "textDocument/semanticTokens/full") return semantic_tokens_full(params);
  if (method == "textDocument/definition") return definition(params);
  if (method == "textDocument/codeAction") return code_action(params);
  throw RpcError{kMethodNotFound, "no method " + method};
}

void Server::handle_notification(const std::string& method, const Json& params) {
  // Looked at before the initialized check, so a client can end the server at any time, also after
  // shutdown.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialization the protocol drops notifications.
  if (!initialized_) return;
  try {
    if (method == "textDocument/didOpen") return did_open(params);
    if (method == "textDocument/didChange") return did_change(params);
    if (method == "textDocument/didClose") return did_close(params);
  } catch (const Json::exception&) {
    // A notification gets no answer, however wrong it is.
  } catch (const RpcError&) {
  }
  // Everything else ("initialized", "$/cancelRequest", settings) needs nothing.
}

Json Server::initialize(const Json& params) {
  // A document keeps the encoding it was opened with, so a second choice would leave documents
  // that disagree with the client.
  if (initialized_) throw RpcError{kInvalidRequest, "the server is initialized already"};
  std::string encoding_name;
  encoding_ = chosen_encoding(params, encoding_name);
  initialized_ = true;
  // What is announced here must match the methods in answer. Change kind 2 means the client sends
  // edits with ranges, which did_change applies.
  const Json capabilities{
      {"positionEncoding", encoding_name},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
      {"hoverProvider", true},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"inlayHintProvider", true},
      {"semanticTokensProvider", {{"legend", token_legend()}, {"full", true}}},
      {"definitionProvider", true},
      {"codeActionProvider", {{"codeActionKinds", Json::array({"quickfix"})}}},
  };
  return Json{{"capabilities", capabilities},
              {"serverInfo", {{"name", kServerName}, {"version", kServerVersion}}}};
}

OpenDocument& Server::open_document(const Json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const auto found = documents_.find(uri);
  // A request gets this as its error; for a notification it is dropped in handle_notification.
  if (found == documents_.end()) throw RpcError{kInvalidParams, "no open document " + uri};
  return found->second;
}

void Server::did_open(const Json& params) {
  const Json& item = params.at("textDocument");
  const std::string uri = item.at("uri").get<std::string>();
  OpenDocument& document = documents_[uri];
  document.text = TextDocument(item.at("text").get<std::string>(), encoding_);
  document.version = item.contains("version") && item["version"].is_number_integer()
                         ? item["version"].get<std::int64_t>()
                         : 0;
  // An empty path marks a document that is no local file, such as one not saved yet. It is still
  // analysed, but no piece is refreshed for it.
  document.path = path_of_uri(uri).value_or(std::string());
  document.piece = is_piece_file(document.path.empty() ? uri : document.path);
  analyse(document);
  publish(uri, document);
  // Must come after the new text is stored, because the pieces fetch it from documents_.
  if (!document.piece && !document.path.empty()) refresh_pieces_with(document.path);
}

void Server::did_change(const Json& params) {
  OpenDocument& document = open_document(params);
  const std::string uri = params["textDocument"]["uri"].get<std::string>();
  const Json& item = params["textDocument"];
  if (item.contains("version") && item["version"].is_number_integer())
    document.version = item["version"].get<std::int64_t>();
  // A change of the wrong shape ends the list, but what came before it is
  // the editor's text now: the index must follow it all the same.
  try {
    // The order matters: each range refers to the text as the changes before it left it.
    for (const Json& change : params.at("contentChanges")) {
      const std::string& text = change.at("text").get_ref<const std::string&>();
      if (change.contains("range")) {
        document.text.replace(range_from(change["range"]), text);
      } else {
        document.text.replace_all(text);
      }
    }
  } catch (const Json::exception&) {
  }
  analyse(document);
  publish(uri, document);
  if (!document.piece && !document.path.empty()) refresh_pieces_with(document.path);
}

void Server::did_close(const Json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return;
  // Copied out because the entry is gone after the erase, while the refresh below still needs
  // both.
  const std::string path = found->second.path;
  const bool piece = found->second.piece;
  // Erased before the pieces are refreshed, so they read the part from its file again and not from
  // the closed copy.
  documents_.erase(found);
  // What the editor showed of the closed document goes with it.
  send(Json{{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
  if (!piece && !path.empty()) refresh_pieces_with(path);
}

void Server::analyse(OpenDocument& document) {
  if (!document.piece) {
    analyse_source(document.text, document.source, options_.whole_ticks);
    return;
  }
  const auto part_text = [this](const std::string& path) -> std::optional<std::string> {
    // An open copy comes before the file on disk, so a piece sees edits that are not saved yet.
    for (const auto& [uri, open] : documents_) {
      if (!open.piece && open.path == path) return open.text.text();
    }
    return read_file(path, options_.largest_message);
  };
  analyse_piece(document.text, document.path, part_text, document.piece_analysis);
}

void Server::refresh_pieces_with(const std::string& path) {
  for (auto& [uri, open] : documents_) {
    if (!open.piece) continue;
    for (const PartLink& part : open.piece_analysis.parts) {
      if (part.path != path) continue;
      // This rebuilds the list of parts that the inner loop is walking through, so the loop must
      // end here. One round is enough even if the piece lists the part twice.
      analyse(open);
      publish(uri, open);
      break;
    }
  }
}

void Server::publish(const std::string& uri, const OpenDocument& document) {
  // An empty list is sent as well: it takes away what the editor showed before.
  const auto& diagnostics =
      document.piece ? document.piece_analysis.diagnostics : document.source.diagnostics;
  // Written by hand: a long piece may have thousands, after every change.
  outgoing_.assign(
      "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":");
  // The URI comes from the client and may hold quotes or backslashes, so it is escaped like any
  // other string.
  append_json_string(outgoing_, uri);
  outgoing_ += ",\"version\":" + std::to_string(document.version) + ",\"diagnostics\":[";
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    if (i > 0) outgoing_ += ',';
    append_diagnostic(outgoing_, document.text, diagnostics[i], uri);
  }
  outgoing_ += "]}}";
  write_message(out_, outgoing_);
}

int serve(ByteSource& in, ByteSink& out, const ServerOptions& options) {
  MessageReader reader(in, options.largest_message);
  Server server(out, options);
  std::string body;
  // Checked after each frame, so nothing that follows an "exit" message is read as a message.
  while (!server.exited()) {
    switch (reader.next(body)) {
      case FrameStatus::kMessage:
        server.handle(body);
        break;
      case FrameStatus::kEnd:
        return server.exit_status();
      case FrameStatus::kNoLength:
        // A bad frame is answered and the loop goes on, since the reader can find the next header
        // by itself.
        server.refuse(kParseError, "a message header without a Content-Length number");
        break;
      case FrameStatus::kTooLarge:
        server.refuse(kInvalidRequest, "a message longer than the server takes (" +
                                           std::to_string(options.largest_message) +
                                           " bytes); it was skipped");
        break;
    }
  }
  return server.exit_status();
}

}  // namespace nuvor::lsp
