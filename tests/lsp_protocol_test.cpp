// The language server's protocol: the framing and the JSON-RPC answers to
// bad input, none of which stops it, and the lifecycle of a session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lsp_client.hpp"

namespace nuvor::testing {
namespace {

// The ids 100 and 101 differ from the ids 3, 7 and 9 used in the bad inputs, so an answer to the
// closing session can't be mistaken for one to the input before it.
const Json kInitialize = {{"jsonrpc", "2.0"},
                          {"id", 100},
                          {"method", "initialize"},
                          {"params", {{"capabilities", Json::object()}}}};
const Json kShutdown = {{"jsonrpc", "2.0"}, {"id", 101}, {"method", "shutdown"}};
// Without an id this is a notification in JSON-RPC: no answer comes back, and its effect shows in
// the status that serve returns.
const Json kExit = {{"jsonrpc", "2.0"}, {"method", "exit"}};

struct Served {
  std::vector<Json> messages;
  int status;
};

// Runs a whole session in memory: the input is all that the client ever sends, the frames are cut
// out of the output after serve has returned, and the status is the one the process would end
// with.
Served serve_bytes(const std::string& input, const lsp::ServerOptions& options = {}) {
  std::string out;
  StringSink sink(out);
  MemorySource in(input, 7);  // in small reads, as a pipe may give them
  const int status = lsp::serve(in, sink, options);
  return {read_frames(out), status};
}

// Each bad input comes first; after it a whole session must still be
// served: initialize answered, shutdown answered, exit with status 0.
TEST(LspProtocol, BadInputGetsTheProtocolsAnswerAndTheServerGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
    int code;  // the error answered; 0: no answer at all
  };
  // For the length that is too short: 5 bytes take in just {"jso, which is no JSON. The rest, from
  // nrpc" on, stands directly before the Content-Length of the next frame, and the server has to
  // find that frame without a second error.
  const std::string body = R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{}})";
  const Case cases[] = {
      {"not JSON", "Content-Length: 9\r\n\r\n{not json", lsp::kParseError},
      {"no Content-Length", "Content-Type: application/json\r\n\r\n", lsp::kParseError},
      {"a length that is no number", "Content-Length: twelve\r\n\r\n", lsp::kParseError},
      {"a length too short", "Content-Length: 5\r\n\r\n" + body, lsp::kParseError},
      {"a batch", frame(Json::array({kShutdown})), lsp::kInvalidRequest},
      {"a bare number", frame(Json(42)), lsp::kInvalidRequest},
      {"no method", frame({{"jsonrpc", "2.0"}, {"id", nullptr}}), lsp::kInvalidRequest},
      {"a method that is no string", frame({{"jsonrpc", "2.0"}, {"id", 3}, {"method", 3}}),
       lsp::kInvalidRequest},
      {"an unknown notification", frame({{"jsonrpc", "2.0"}, {"method", "$/whatever"}}), 0},
      {"an answer to nothing", frame({{"jsonrpc", "2.0"}, {"id", 9}, {"result", 1}}), 0},
      {"blank lines before a header", "\r\n\r\n", 0},
  };
  for (const Case& c : cases) {
    const Served served =
        serve_bytes(c.bytes + frame(kInitialize) + frame(kShutdown) + frame(kExit));
    EXPECT_EQ(served.status, 0) << c.name;
    std::vector<Json> errors;
    bool initialized = false;
    bool shut_down = false;
    // JSON-RPC gives an error an id of null when the request's own id can't be read, so the ids
    // pick out the session's two answers wherever they stand among the messages. The result of
    // shutdown is null, hence the test for the key and not for its value.
    for (const Json& m : served.messages) {
      if (m.contains("error")) errors.push_back(m["error"]);
      initialized |= m["id"] == 100 && m.contains("result");
      shut_down |= m["id"] == 101 && m.contains("result");
    }
    EXPECT_TRUE(initialized) << c.name;
    EXPECT_TRUE(shut_down) << c.name;
    if (c.code == 0) {
      EXPECT_TRUE(errors.empty()) << c.name;
    } else {
      // Exactly one error: a bad input must not be reported twice, nor spoil the good frames after
      // it. The assertion also guards the errors[0] below.
      ASSERT_EQ(errors.size(), 1u) << c.name;
      EXPECT_EQ(errors[0]["code"], c.code) << c.name;
    }
  }
}

// A message of many megabytes past the limit is skipped unread, refused,
// and the next message is served; under the limit it is a document.
TEST(LspProtocol, AMessageOfManyMegabytes) {
  lsp::ServerOptions small;
  // The limit is 1,048,576 bytes and the message has 8,388,608. Its body of x's is no JSON, so
  // reading it would give kParseError; kInvalidRequest shows that the length alone decided.
  small.largest_message = 1 << 20;
  const std::string huge(8 << 20, 'x');
  const Served refused =
      serve_bytes("Content-Length: " + std::to_string(huge.size()) + "\r\n\r\n" + huge +
                      frame(kInitialize) + frame(kShutdown) + frame(kExit),
                  small);
  ASSERT_GE(refused.messages.size(), 3u);
  EXPECT_EQ(refused.messages[0]["error"]["code"], lsp::kInvalidRequest);
  EXPECT_EQ(refused.messages[1]["id"], 100);
  EXPECT_EQ(refused.status, 0);

  // Over a million quarter notes of C and D, with a mistake at the very end.
  std::string music;
  // Four bytes a turn, all on one line: 600,000 turns put the H at character 2,400,000, where the
  // first message must start. The second one tells that the compile stopped.
  for (int i = 0; i < 600'000; ++i) music += "C4D4";
  music += "H";
  LspClient client;
  client.open("file:///big.NVS", music);
  const Json diagnostics = client.diagnostics("file:///big.NVS");
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0]["range"]["start"], position(0, 2'400'000));
  EXPECT_EQ(diagnostics[1]["message"], "the compile stopped here");
}

TEST(LspProtocol, InputEndingInsideAFrameEndsTheSession) {
  // The header promises 100 bytes and 10 come. The one message is the answer to initialize; the
  // cut frame gets none.
  const Served cut = serve_bytes(frame(kInitialize) + "Content-Length: 100\r\n\r\n{\"jsonrpc\"");
  EXPECT_EQ(cut.messages.size(), 1u);
  EXPECT_EQ(cut.status, 1);  // never shut down
}

TEST(LspProtocol, Lifecycle) {
  // The false leaves initialize to the test; a client made without it has already sent one.
  LspClient fresh({}, false);
  // Before initialize: requests are refused, notifications dropped.
  EXPECT_EQ(
      fresh.request("textDocument/hover", document_at("file:///a.NVS", 0, 0))["error"]["code"],
      lsp::kServerNotInitialized);
  // H is a mistake in a source, so a server that took this document would publish a diagnostic for
  // it.
  fresh.open("file:///a.NVS", "H");
  EXPECT_TRUE(fresh.notifications().empty());
  const Json init = fresh.request("initialize", {{"capabilities", Json::object()}});
  // In the protocol 2 stands for incremental changes. The client offered no encodings, so the
  // default, utf-16, is announced.
  EXPECT_EQ(init["result"]["capabilities"]["textDocumentSync"]["change"], 2);
  EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], "utf-16");
  EXPECT_EQ(fresh.request("initialize", Json::object())["error"]["code"], lsp::kInvalidRequest);
  EXPECT_EQ(fresh.request("workspace/symbol", Json::object())["error"]["code"],
            lsp::kMethodNotFound);
  // From here on a request is refused as invalid, no longer as not initialized. Shutdown by itself
  // does not end the session: exited() turns true with the exit notification.
  EXPECT_TRUE(fresh.request("shutdown", nullptr)["result"].is_null());
  EXPECT_EQ(
      fresh.request("textDocument/hover", document_at("file:///a.NVS", 0, 0))["error"]["code"],
      lsp::kInvalidRequest);
  EXPECT_FALSE(fresh.server().exited());
  fresh.notify("exit", nullptr);
  EXPECT_TRUE(fresh.server().exited());
  EXPECT_EQ(fresh.server().exit_status(), 0);

  // Exit with no shutdown before it gives status 1, though the session was initialized.
  LspClient abrupt;
  abrupt.notify("exit", nullptr);
  EXPECT_EQ(abrupt.server().exit_status(), 1);
}

// The client's order decides, and names the server doesn't know are passed over: latin-1 before
// utf-8 gives utf-8. With no known name, or a bare string in place of the list, it is utf-16.
TEST(LspProtocol, EncodingIsTheFirstTheClientOffersThatTheServerKnows) {
  struct Case {
    Json offered;
    const char* chosen;
  };
  const Case cases[] = {
      {Json::array({"utf-32", "utf-16"}), "utf-32"},
      {Json::array({"latin-1", "utf-8"}), "utf-8"},
      {Json::array({"latin-1"}), "utf-16"},
      {Json("utf-8"), "utf-16"},
  };
  for (const Case& c : cases) {
    LspClient client({}, false);
    const Json init = client.request(
        "initialize", {{"capabilities", {{"general", {{"positionEncodings", c.offered}}}}}});
    EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], c.chosen) << c.offered;
  }
}

// Requests about documents that are not open, or with parameters of the
// wrong shape, get an error; notifications about them are dropped.
TEST(LspProtocol, UnknownDocumentsAndBadParameters) {
  LspClient client;
  client.open("file:///a.NVS", "C4 D4");
  // Opening the source published its diagnostics. They are cleared so that the check for emptiness
  // below sees just what the bad notifications bring about.
  client.notifications().clear();
  const char* methods[] = {
      "textDocument/hover",     "textDocument/documentSymbol",      "textDocument/foldingRange",
      "textDocument/inlayHint", "textDocument/semanticTokens/full", "textDocument/definition",
      "textDocument/codeAction"};
  for (const char* method : methods) {
    // A position and a range together, so that one set of parameters serves the methods that take
    // either.
    Json params = document_at("file:///elsewhere.NVS", 0, 0);
    params["range"] = range(0, 0, 0, 1);
    EXPECT_EQ(client.request(method, params)["error"]["code"], lsp::kInvalidParams) << method;
    EXPECT_EQ(client.request(method, {{"textDocument", 5}})["error"]["code"], lsp::kInvalidParams)
        << method;
  }
  // This document is open, so the error comes from the position: its line is a string and its
  // character is absent.
  EXPECT_EQ(
      client.request("textDocument/hover", {{"textDocument", {{"uri", "file:///a.NVS"}}},
                                            {"position", {{"line", "one"}}}})["error"]["code"],
      lsp::kInvalidParams);
  // A change must not open a document: the H would show as a diagnostic.
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", "file:///elsewhere.NVS"}, {"version", 2}}},
                 {"contentChanges", Json::array({{{"text", "H"}}})}});
  client.notify("textDocument/didChange", {{"textDocument", 1}});
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", "file:///elsewhere.NVS"}}}});
  EXPECT_TRUE(client.notifications().empty());
  EXPECT_EQ(client.server().document("file:///a.NVS")->text.text(), "C4 D4");
}

}  // namespace
}  // namespace nuvor::testing

namespace nuvor::testing {
namespace {

TEST(LspProtocol, HandWrittenStringsAreJsonAndUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a \"b\" \\ c", "\"a \\\"b\\\" \\\\ c\""},
      {"tab\tline\n", "\"tab\\u0009line\\u000a\""},
      {"\xC3\xA9\xF0\x9D\x84\x9E", "\"\xC3\xA9\xF0\x9D\x84\x9E\""},
      // A lone continuation byte, a cut sequence, an overlong form, a surrogate.
      {"a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    std::string out;
    lsp::append_json_string(out, c.text);
    EXPECT_EQ(out, c.json);
    // A check apart from the expected texts, which are written by hand: a JSON parser must take
    // the output as one string.
    EXPECT_TRUE(Json::parse(out).is_string()) << out;
  }
}

}  // namespace
}  // namespace nuvor::testing
