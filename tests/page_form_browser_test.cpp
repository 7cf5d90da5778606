// The page of a piece whose part plays a form, in headless chromium
// (tests/browser/page_form.mjs): each section's text is shown once, the
// marks go back to a section's elements each time it plays, the page says
// which section plays and its pass, and a click on the text plays the
// element in the turn playing now.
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

TEST(PageFormInBrowser, TheMarksFollowEachPassOfTheForm) {
  if (find_chromium().empty()) GTEST_SKIP() << "chromium is not installed";
  const std::string missing = browser_scripts_missing();
  ASSERT_TRUE(missing.empty()) << missing;

  TempDir dir("nvs2mid-page-form");
  // Quarters at 120, half a second each: A (C at column 9, D 11, E 13,
  // F 15) plays from 0, 2 and 6 seconds; B, from its own source (G at
  // column 4, E 6), from 4 seconds.
  dir.write("tune.NVS", "T120 L4 C D E F |\n");
  dir.write("tail.NVS", "L2 G E |\n");
  dir.write("jig.piece", "piece Jig\nsection A\nsection B tail\nform |: A :| B A\npart tune\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "-o", "jig.html", "jig.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string page = read_file(dir / "jig.html").value_or("");
  // Each source once, under its heading.
  EXPECT_NE(page.find("<div class=\"form-source\">tune.NVS: A</div>"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"form-source\">tail.NVS: B</div>"), std::string::npos);

  struct Step {
    const char* step;  // page_form.mjs's: "MS" or "MS@PLACE"
    std::vector<std::string> marked;
    const char* pass;
    int clicked;  // -1: no click
  };
  const Step steps[] = {
      {"250", {"1.1/1:9"}, "A, 1st time", -1},
      {"2250", {"1.1/1:9"}, "A, 2nd time", -1},
      {"6250", {"1.1/1:9"}, "A, 3rd time", -1},
      {"1750", {"1.1/1:15"}, "A, 1st time", -1},
      {"3750", {"1.1/1:15"}, "A, 2nd time", -1},
      {"4500", {"1.2/1:4"}, "B", -1},
      {"5500", {"1.2/1:6"}, "B", -1},
      // D in the pass playing now.
      {"700@1.1/1:11", {"1.1/1:11"}, "A, 1st time", 500},
      {"2600@1.1/1:11", {"1.1/1:11"}, "A, 2nd time", 2500},
      // B plays now: D's next time, in A's third pass.
      {"4100@1.1/1:11", {"1.2/1:4"}, "B", 6500},
      // A's third pass: B's G comes no more; its first time.
      {"7000@1.2/1:4", {"1.1/1:13"}, "A, 3rd time", 4000},
  };
  ProcessOptions look;
  look.args = {"node", (browser_scripts() / "page_form.mjs").string(), (dir / "jig.html").string()};
  for (const Step& step : steps) look.args.push_back(step.step);
  look.timeout = std::chrono::seconds(120);
  const ProcessResult seen = run_process("/usr/bin/env", look);
  ASSERT_EQ(seen.exit_code, 0) << seen.out << seen.err;
  std::istringstream lines(seen.out);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.step);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const json got = json::parse(line);
    EXPECT_EQ(got["marked"], json(step.marked));
    EXPECT_EQ(got["pass"], step.pass);
    if (step.clicked >= 0) {
      EXPECT_EQ(got.value("clicked", -1), step.clicked);
    }
  }
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
