// A piece file in the language server: the reader's mistakes on their lines,
// each part's messages on the line that lists it, and the way from a part's
// line to its source.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/lsp_client.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST(LspPiece, MistakesAndPartMessagesOnTheirLines) {
  TempDir dir("nuvor-lsp-piece");
  write_file(dir.path() / "tune.NVS", "C4 D4\nE4 X\n");
  write_file(dir.path() / "bass.NVS", "C2 C2 |");
  const std::string piece_uri = lsp::uri_of_path((dir.path() / "duet.piece").string());
  const std::string tune_uri = lsp::uri_of_path((dir.path() / "tune.NVS").string());
  LspClient client;
  client.open(piece_uri,
              "piece Duet\n"
              "part tune.NVS instrument=1\n"
              "part bass.NVS instrument=33\n"
              "part gone.NVS\n");
  // The reader's own mistake, on the part's line from end to end. A piece
  // with a mistake of its own plays no part, so no part is compiled.
  const Json mistake = client.diagnostics(piece_uri);
  ASSERT_EQ(mistake.size(), 1u) << mistake.dump(1);
  EXPECT_EQ(mistake[0]["range"], range(3, 0, 3, 13));
  EXPECT_EQ(mistake[0]["message"], "can't find the source " + (dir.path() / "gone.NVS").string());

  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", piece_uri}, {"version", 2}}},
                 {"contentChanges", Json::array({{{"range", range(3, 0, 4, 0)}, {"text", ""}}})}});
  // Each part's messages on its line, with the place in the part.
  const Json got = client.diagnostics(piece_uri);
  ASSERT_EQ(got.size(), 2u) << got.dump(1);
  EXPECT_EQ(got[0]["range"], range(1, 0, 1, 26));
  EXPECT_EQ(got[0]["severity"], 1);
  const std::string message = got[0]["message"];
  EXPECT_EQ(message.substr(0, 26), "tune.NVS:2:4: the letter X");
  EXPECT_EQ(got[0]["relatedInformation"][0]["location"]["uri"], tune_uri);
  EXPECT_EQ(got[0]["relatedInformation"][0]["location"]["range"]["start"], position(1, 3));
  EXPECT_EQ(got[1]["message"], "tune.NVS:2:4: the compile stopped here");

  // The part's line leads to its source; other lines lead nowhere.
  const Json there = client.request("textDocument/definition", document_at(piece_uri, 2, 7));
  EXPECT_EQ(there["result"]["uri"], lsp::uri_of_path((dir.path() / "bass.NVS").string()));
  EXPECT_TRUE(
      client.request("textDocument/definition", document_at(piece_uri, 0, 2))["result"].is_null());

  // The part open in the editor counts, not the file: mended there, the
  // piece is read again.
  client.open(tune_uri, "C4 D4\nE4 H\n");
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", tune_uri}, {"version", 2}}},
                 {"contentChanges", Json::array({{{"range", range(1, 3, 1, 4)}, {"text", "F"}}})}});
  EXPECT_EQ(client.diagnostics(piece_uri), Json::array());
  EXPECT_EQ(client.diagnostics(tune_uri), Json::array());
}

TEST(LspPiece, UrisWithEscapes) {
  EXPECT_EQ(lsp::path_of_uri("file:///home/a%20b/song.NVS"), "/home/a b/song.NVS");
  EXPECT_EQ(lsp::path_of_uri("file://localhost/x.NVS"), "/x.NVS");
  EXPECT_EQ(lsp::path_of_uri("untitled:Untitled-1"), std::nullopt);
  EXPECT_EQ(lsp::path_of_uri("file://elsewhere/x.NVS"), std::nullopt);
  EXPECT_EQ(lsp::path_of_uri("file:///a%00b"), std::nullopt);
  EXPECT_EQ(lsp::uri_of_path("/home/a b/song#1.NVS"), "file:///home/a%20b/song%231.NVS");
}

}  // namespace
}  // namespace nuvor::testing
