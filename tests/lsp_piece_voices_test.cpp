// A piece file with voices in the language server: a voice's messages stand
// on its own line, and that line leads to the voice's source.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/lsp_client.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

TEST(LspPieceVoices, AVoicesMessagesStandOnItsLineWhichLeadsToItsSource) {
  TempDir dir("nuvor-lsp-voices");
  dir.write("right.NVS", "C4 D4 E4 F4 |");
  dir.write("left.NVS", "C2\nC2 X |");
  const std::string piece_uri = lsp::uri_of_path((dir.path() / "duet.piece").string());
  LspClient client;
  client.open(piece_uri,
              "piece Duet\n"
              "part right.NVS name=Piano\n"
              "voice left.NVS\n");
  const Json got = client.diagnostics(piece_uri);
  ASSERT_FALSE(got.empty());
  for (const Json& message : got) {
    EXPECT_EQ(message["range"], range(2, 0, 2, 14)) << got.dump(1);
    EXPECT_TRUE(message["message"].get<std::string>().starts_with("left.NVS:2:4: ")) << got.dump(1);
  }
  const Json there = client.request("textDocument/definition", document_at(piece_uri, 2, 8));
  EXPECT_EQ(there["result"]["uri"], lsp::uri_of_path((dir.path() / "left.NVS").string()));
}

}  // namespace
}  // namespace nuvor::testing
