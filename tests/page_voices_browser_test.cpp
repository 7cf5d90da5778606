// The page of a piece whose part holds two voices, looked at in headless
// chromium (tests/browser/page_parts.mjs): each voice's text has a button
// of its own, labelled with its part and voice, and the marks follow each
// voice in its own text as the music plays.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/browser.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

using nlohmann::json;

TEST(PageVoicesInBrowser, EachVoiceShowsItsTextAndIsFollowed) {
  if (find_chromium().empty()) GTEST_SKIP() << "chromium is not installed";
  const std::string missing = browser_scripts_missing();
  ASSERT_TRUE(missing.empty()) << missing;

  TempDir dir("nvs2mid-page-voices");
  // Both voices sound from the start: eighths against quarters at 120.
  dir.write("right.NVS", "T120 L8 C D E F G A B C | C D E F G A B C |\n");
  dir.write("left.NVS", "L4 O3 C E G E | C E G E |\n");
  dir.write("duet.piece", "piece Duet\npart right name=Piano\nvoice left\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "-o", "duet.html", "duet.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;

  ProcessOptions look;
  look.args = {"node", (browser_scripts() / "page_parts.mjs").string(),
               (dir / "duet.html").string()};
  const ProcessResult seen = run_process("/usr/bin/env", look);
  ASSERT_EQ(seen.exit_code, 0) << seen.out << seen.err;
  const json page = json::parse(seen.out.substr(0, seen.out.find('\n')));
  EXPECT_EQ(page["tabs"], json({"Piano, voice 1", "Piano, voice 2"}));
  EXPECT_EQ(page["shown"], json({1, 2}));
  EXPECT_EQ(page["misplaced"], json::array());
  for (const char* voice : {"1", "2"}) {
    SCOPED_TRACE(voice);
    ASSERT_TRUE(page["marks"].contains(voice)) << page.dump();
    EXPECT_GE(page["marks"][voice].size(), 2u) << page.dump();
    EXPECT_GT(page["visibleMarks"].value(voice, 0), 0) << page.dump();
  }
  // The left hand's first notes, C and E at columns 7 and 9 of its line 1.
  const json& left = page["marks"]["2"];
  EXPECT_NE(std::find(left.begin(), left.end(), "2/1:7"), left.end()) << left.dump();
  EXPECT_NE(std::find(left.begin(), left.end(), "2/1:9"), left.end()) << left.dump();
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
