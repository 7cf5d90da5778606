// The language server: one message in at a time, its answers and
// notifications out through the framing, all on the caller's thread. The
// documents the editor has open live here with what their last compile made,
// so that every request after a change is answered from the index.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "io/byte_io.hpp"
#include "lsp/piece_analysis.hpp"
#include "lsp/protocol_json.hpp"
#include "lsp/source_analysis.hpp"
#include "lsp/text_document.hpp"

namespace nuvor::lsp {

struct ServerOptions {
  // The longest message body read; a longer one is skipped and refused.
  std::size_t largest_message = std::size_t{256} << 20;
  std::int16_t whole_ticks = kDefaultWholeTicks;
};

// The protocol's error codes.
enum ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
};

struct OpenDocument {
  TextDocument text;
  std::string path;  // empty for a URI that names no local file
  std::int64_t version = 0;
  bool piece = false;
  SourceAnalysis source;
  PieceAnalysis piece_analysis;
};

class Server {
 public:
  Server(ByteSink& out, const ServerOptions& options = {});

  // One message body, as the framing delivered it.
  void handle(std::string_view body);
  // An answer with an error to a message whose id is unknown (a bad frame).
  void refuse(int code, std::string_view message);

  bool exited() const { return exited_; }
  // The status the program ends with: 0 after shutdown and exit, 1 otherwise.
  int exit_status() const { return shut_down_ ? 0 : 1; }

  // For tests: the document as the server holds it, or nullptr.
  const OpenDocument* document(const std::string& uri) const;

 private:
  struct RpcError {
    int code;
    std::string message;
  };

  void handle_request(const Json& id, const std::string& method, const Json& params);
  void handle_notification(const std::string& method, const Json& params);
  Json answer(const std::string& method, const Json& params);

  Json initialize(const Json& params);
  void did_open(const Json& params);
  void did_change(const Json& params);
  void did_close(const Json& params);

  Json hover(const Json& params);
  Json document_symbol(const Json& params);
  Json folding_range(const Json& params);
  Json inlay_hint(const Json& params);
  Json semantic_tokens_full(const Json& params);
  Json definition(const Json& params);
  Json code_action(const Json& params);

  OpenDocument& open_document(const Json& params);
  void analyse(OpenDocument& document);
  void publish(const std::string& uri, const OpenDocument& document);
  // The open pieces that list `path` are read again.
  void refresh_pieces_with(const std::string& path);

  void send(const Json& message);
  void send_error(const Json& id, int code, std::string_view message);

  ByteSink& out_;
  ServerOptions options_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
  std::map<std::string, OpenDocument, std::less<>> documents_;
  std::string outgoing_;
};

// Reads framed messages from `in` until the exit notification or the end of
// the input; returns the program's exit status.
int serve(ByteSource& in, ByteSink& out, const ServerOptions& options = {});

}  // namespace nuvor::lsp
