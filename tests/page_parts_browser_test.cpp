// A piece's page and a page with the compile's reports, looked at in
// headless chromium (tests/browser/page_parts.mjs): a button per part shows
// that part's text alone, the marks follow every part in its own text, and
// each report marks its line and stands under it in nvs2mid's words, while
// what compiled still plays.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/browser.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

using nlohmann::json;

// What page_parts.mjs saw of each page, by the page's name.
std::map<std::string, json> look_at(const std::vector<std::string>& pages) {
  ProcessOptions look;
  look.args = {"node", (browser_scripts() / "page_parts.mjs").string()};
  look.args.insert(look.args.end(), pages.begin(), pages.end());
  const ProcessResult run = run_process("/usr/bin/env", look);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  std::map<std::string, json> seen;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    const json page = json::parse(line);
    seen[page["page"].get<std::string>()] = page;
  }
  return seen;
}

TEST(PagePartsInBrowser, PartsSwitchAndMarksAndReportsShow) {
  if (find_chromium().empty()) GTEST_SKIP() << "chromium is not installed";
  const std::string missing = browser_scripts_missing();
  ASSERT_TRUE(missing.empty()) << missing;

  TempDir dir("nvs2mid-page-parts");
  // Every part sounds from the start, eighths at 120: four a second.
  dir.write("tune.NVS", "T120 L8 C D E F G A B C | C D E F G A B C |\n");
  dir.write("low.NVS", "L8 O3 C C G G A A G G | C C G G A A G G |\n");
  dir.write("slip.NVS", "L8 E F G A ) B C D E |\n");
  dir.write("trio.piece", "piece Trio\npart tune\npart low name=Bass\npart slip\n");
  const ProcessResult piece =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "-o", "trio.html", "trio.piece"});
  ASSERT_EQ(piece.exit_code, 3) << piece.err;
  const ProcessResult one =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "-o", "slip.html", "slip.NVS"});
  ASSERT_EQ(one.exit_code, 3) << one.err;
  const std::size_t at = one.err.find("slip.NVS:1:12: error: ");
  ASSERT_NE(at, std::string::npos) << one.err;
  const std::string first_line = one.err.substr(at, one.err.find('\n', at) - at);
  const std::string words = first_line.substr(std::string("slip.NVS:1:12: error: ").size());

  std::map<std::string, json> seen =
      look_at({(dir / "trio.html").string(), (dir / "slip.html").string()});
  ASSERT_EQ(seen.count("trio"), 1u);
  ASSERT_EQ(seen.count("slip"), 1u);

  const json& trio = seen["trio"];
  EXPECT_EQ(trio["tabs"], json({"tune", "Bass", "slip"}));
  EXPECT_EQ(trio["shown"], json({1, 2, 3}));  // each button shows its part alone
  EXPECT_EQ(trio["misplaced"], json::array());
  for (const char* part : {"1", "2", "3"}) {
    SCOPED_TRACE(part);
    // Each part's elements are marked as they sound, and seen in its text
    // while its button is pressed.
    ASSERT_TRUE(trio["marks"].contains(part)) << trio.dump();
    EXPECT_GE(trio["marks"][part].size(), 2u) << trio.dump();
    EXPECT_GT(trio["visibleMarks"].value(part, 0), 0) << trio.dump();
  }
  // slip's four notes before the mistake play and are marked: columns 4, 6, 8 and 10.
  for (const auto& place : trio["marks"]["3"]) {
    const std::string text = place.get<std::string>();
    EXPECT_TRUE(text == "3/1:4" || text == "3/1:6" || text == "3/1:8" || text == "3/1:10") << text;
  }
  ASSERT_EQ(trio["reports"].size(), 1u) << trio.dump();
  EXPECT_EQ(trio["reports"][0]["line"], 1);
  EXPECT_EQ(trio["reports"][0]["column"], 12);
  EXPECT_EQ(trio["reports"][0]["text"], first_line);
  EXPECT_EQ(trio["marked"], json::parse(R"([{"line":1,"kind":"error"}])"));

  const json& slip = seen["slip"];
  EXPECT_EQ(slip["notes"], 4);  // what compiled still plays
  EXPECT_GE(slip["marks"]["0"].size(), 2u) << slip.dump();
  EXPECT_EQ(slip["tabs"], json::array());
  ASSERT_EQ(slip["reports"].size(), 1u);
  EXPECT_EQ(slip["reports"][0]["kind"], "error");
  EXPECT_EQ(slip["reports"][0]["text"], first_line);
  EXPECT_EQ(slip["marked"], json::parse(R"([{"line":1,"kind":"error"}])"));
  // Under the line: the caret at column 12, then the words.
  EXPECT_EQ(slip["said"], json({std::string(11, ' ') + "^ error: " + words}));
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
