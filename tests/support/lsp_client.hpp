// A client for the language server's tests, in memory: each message goes
// straight to a Server and whatever it wrote back is read through the same
// framing an editor would use.
#pragma once

#include <string>
#include <vector>

#include "io/byte_io.hpp"
#include "lsp/message_framing.hpp"
#include "lsp/protocol_json.hpp"
#include "lsp/server.hpp"

namespace nuvor::testing {

using lsp::Json;

// Every message framed in `bytes`, in order.
inline std::vector<Json> read_frames(const std::string& bytes) {
  MemorySource in(bytes);
  lsp::MessageReader reader(in, std::size_t{1} << 30);
  std::vector<Json> messages;
  std::string body;
  while (reader.next(body) == lsp::FrameStatus::kMessage) messages.push_back(Json::parse(body));
  return messages;
}

inline std::string frame(const Json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class LspClient {
 public:
  explicit LspClient(const lsp::ServerOptions& options = {}, bool initialize_now = true,
                     const Json& capabilities = Json::object())
      : server_(sink_, options) {
    if (initialize_now) {
      request("initialize", {{"processId", nullptr}, {"capabilities", capabilities}});
      notify("initialized", Json::object());
    }
  }

  // Sends a request and returns its answer (result or error); the
  // notifications the server sent meanwhile are kept in notifications().
  Json request(const std::string& method, const Json& params) {
    const int id = next_id_++;
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    Json answer;
    for (Json& message : take()) {
      if (message.contains("id") && message["id"] == id) {
        answer = std::move(message);
      } else {
        notifications_.push_back(std::move(message));
      }
    }
    return answer;
  }

  void notify(const std::string& method, const Json& params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    for (Json& message : take()) notifications_.push_back(std::move(message));
  }

  void send(const Json& message) { server_.handle(message.dump()); }
  void send_raw(const std::string& body) {
    server_.handle(body);
    for (Json& message : take()) notifications_.push_back(std::move(message));
  }

  std::vector<Json> take() {
    std::vector<Json> messages = read_frames(out_);
    out_.clear();
    return messages;
  }

  void open(const std::string& uri, const std::string& text, int version = 1) {
    notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", uri}, {"languageId", "nuvor"}, {"version", version}, {"text", text}}}});
  }

  // The diagnostics last published for `uri`.
  Json diagnostics(const std::string& uri) const {
    for (auto it = notifications_.rbegin(); it != notifications_.rend(); ++it) {
      if ((*it)["method"] == "textDocument/publishDiagnostics" && (*it)["params"]["uri"] == uri)
        return (*it)["params"]["diagnostics"];
    }
    return nullptr;
  }

  std::vector<Json>& notifications() { return notifications_; }
  lsp::Server& server() { return server_; }

 private:
  std::string out_;
  StringSink sink_{out_};
  lsp::Server server_;
  int next_id_ = 1;
  std::vector<Json> notifications_;
};

inline Json position(int line, int character) {
  return {{"line", line}, {"character", character}};
}
inline Json range(int l1, int c1, int l2, int c2) {
  return {{"start", position(l1, c1)}, {"end", position(l2, c2)}};
}
inline Json document_at(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", position(line, character)}};
}

}  // namespace nuvor::testing
