// nuvor-lsp with a real editor: Neovim's built-in LSP client, headless,
// opens a source with a mistake, shows it at its line and column, hovers a
// note and applies the quick fix (tests/neovim/lsp_session.lua).
#if defined(NUVOR_LSP_BINARY)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lsp/protocol_json.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

namespace fs = std::filesystem;

TEST(LspNeovim, MarksTheMistakeHoversANoteAndAppliesTheFix) {
  if (!fs::exists("/usr/bin/nvim")) GTEST_SKIP() << "no Neovim installed";
  TempDir dir("nuvor-lsp-nvim");
  const fs::path source = dir.path() / "song.NVS";
  {
    std::ofstream out(source);
    // The chord on line 2 is never closed; the length 4 after D can't stand in it.
    out << "T120 C4 D4 E4 |\nF4 (GB D4\n";
  }
  const fs::path report = dir.path() / "report.json";
  ProcessOptions options;
  options.args = {
      "--headless",
      "--clean",
      "-n",
      "-i",
      "NONE",
      "-u",
      "NONE",
      "-c",
      "luafile " + (fs::path(NUVOR_SOURCE_DIR) / "tests/neovim/lsp_session.lua").string()};
  options.cwd = dir.path();
  options.env = {{"NUVOR_LSP", NUVOR_LSP_BINARY},
                 {"NUVOR_LSP_SOURCE", source.string()},
                 {"NUVOR_LSP_REPORT", report.string()},
                 // E4 on line 1, as the editor counts from 0.
                 {"NUVOR_LSP_HOVER_LINE", "0"},
                 {"NUVOR_LSP_HOVER_COLUMN", "11"},
                 {"HOME", dir.path().string()},
                 {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                 {"XDG_DATA_HOME", (dir.path() / "data").string()},
                 {"XDG_STATE_HOME", (dir.path() / "state").string()}};
  options.timeout = std::chrono::milliseconds(60000);
  const ProcessResult run = run_process("/usr/bin/nvim", options);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  const lsp::Json seen = lsp::Json::parse(text.str());
  ASSERT_FALSE(seen.contains("failure")) << seen["failure"];
  EXPECT_EQ(seen["started"], true);
  ASSERT_GE(seen["diagnostics"].size(), 1u) << seen.dump(1);
  const lsp::Json& mistake = seen["diagnostics"][0];
  EXPECT_EQ(mistake["line"], 1);
  EXPECT_EQ(mistake["column"], 8);
  EXPECT_EQ(mistake["severity"], 1);  // vim.diagnostic.severity.ERROR
  EXPECT_EQ(mistake["message"], "a number can't stand here; it takes the ) that closes the chord");
  // E in octave 4 is 64; after two quarters at 120 a minute it sounds at one second.
  const std::string hover = seen["hover"].is_string() ? seen["hover"].get<std::string>() : "";
  EXPECT_NE(hover.find("**E4** (MIDI 64)"), std::string::npos) << hover;
  EXPECT_NE(hover.find("1.000 s from the start"), std::string::npos) << hover;
  EXPECT_EQ(seen["action"], "close the chord with )");
  EXPECT_EQ(seen["after_fix"], 0);
  EXPECT_EQ(seen["text"], lsp::Json::array({"T120 C4 D4 E4 |", "F4 (GB D)4"}));
  EXPECT_EQ(seen["stopped"], true);
}

}  // namespace
}  // namespace nuvor::testing

#endif
