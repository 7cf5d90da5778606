// The page of every example, played in headless chromium
// (tests/browser/page_player.mjs): it plays, follows and jumps, and loads
// nothing from outside. The screenshots stay in page-screenshots beside
// nvs2mid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/browser.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;

// What page_player.mjs said of one page: each key's words.
using PageReport = std::map<std::string, std::vector<std::string>>;

std::map<std::string, PageReport> read_reports(const std::string& text) {
  std::map<std::string, PageReport> reports;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page, key;
    words >> page >> key;
    std::vector<std::string>& values = reports[page][key];
    for (std::string word; words >> word;) values.push_back(word);
  }
  return reports;
}

double number(const PageReport& report, const std::string& key, std::size_t i = 0) {
  const auto found = report.find(key);
  if (found == report.end() || found->second.size() <= i) return -1;
  return std::stod(found->second[i]);
}

TEST(PageInBrowser, EveryExamplePlaysFollowsAndJumps) {
  if (testing::find_chromium().empty()) {
    GTEST_SKIP() << "chromium is not installed: the pages are not played in a browser "
                    "(apt-get install chromium, or set CHROMIUM)";
  }
  const std::string missing = testing::browser_scripts_missing();
  ASSERT_TRUE(missing.empty()) << missing;

  TempDir dir("nvs2mid-page-browser");
  std::vector<std::string> args = {"node",
                                   (testing::browser_scripts() / "page_player.mjs").string()};
  const std::filesystem::path shots =
      std::filesystem::path(NVS2MID_BINARY).parent_path() / "page-screenshots";
  std::filesystem::create_directories(shots);
  args.push_back(shots.string());
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(NUVOR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".NVS") continue;
    const std::string name = entry.path().stem().string();
    const std::filesystem::path page = dir.path() / (name + ".html");
    ProcessOptions make;
    make.args = {"-q", entry.path().string(), "-o", page.string()};
    const ProcessResult made = run_process(NVS2MID_BINARY, make);
    ASSERT_EQ(made.exit_code, 0) << name << ": " << made.err;
    names.push_back(name);
    args.push_back(page.string());
  }
  ASSERT_FALSE(names.empty());

  ProcessOptions play;
  play.args = args;
  const ProcessResult run = run_process("/usr/bin/env", play);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::map<std::string, PageReport> reports = read_reports(run.out);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(reports.count(name), 1u) << run.out;
    const PageReport& report = reports.at(name);
    EXPECT_GT(number(report, "notes"), 0);
    EXPECT_GT(number(report, "elements"), 0);
    EXPECT_EQ(number(report, "requests"), 0) << "the page loaded something from outside";
    // About 1.2 seconds of playing: the playhead has moved right and the
    // position has gone on (however slow the machine, not past the wait).
    EXPECT_GT(number(report, "playhead", 1), number(report, "playhead", 0));
    EXPECT_GT(number(report, "position"), 200);
    EXPECT_LT(number(report, "position"), 5000);
    // The marked elements changed at least once from one element to another.
    const std::vector<std::string>& marks = report.at("marks");
    ASSERT_EQ(marks.size(), 1u);
    int marked_sets = 0;
    std::istringstream sets(marks[0]);
    for (std::string set; std::getline(sets, set, '|');) marked_sets += set != "-";
    EXPECT_GE(marked_sets, 2) << marks[0];
    // A click plays from the note's time, or the first time of an element.
    for (const char* click : {"note_click", "text_click"}) {
      SCOPED_TRACE(click);
      const double expected = number(report, click, 0);
      const double got = number(report, click, 1);
      EXPECT_GE(got, expected - 1);  // the page rounds its times to the millisecond
      EXPECT_LT(got, expected + 250);
    }
    const testing::Image shot = testing::read_png(shots / (name + ".png"));
    EXPECT_EQ(shot.width, 1400);
  }
}

// A page whose roll is long enough to be drawn band by band as it comes
// into view (800 lines of the roll, a whole note and fifteen rests each,
// some 23 thousand shapes): it opens with only the first bands' notes
// drawn, and plays and jumps as a short page does. (Without a SoundFont:
// the page then sounds the notes itself, and no hours of sound are made.)
TEST(PageInBrowser, ALongRollIsDrawnAsItComesIntoViewAndStillPlays) {
  if (testing::find_chromium().empty()) {
    GTEST_SKIP() << "chromium is not installed: the page is not played in a browser";
  }
  const std::string missing = testing::browser_scripts_missing();
  ASSERT_TRUE(missing.empty()) << missing;

  TempDir dir("nvs2mid-long-page");
  const std::filesystem::path source = dir.path() / "long.NVS";
  {
    std::ofstream out(source);
    out << "T240 L1\n";
    for (int line = 0; line < 800; ++line) out << "C R R R R R R R R R R R R R R R |\n";
  }
  const std::filesystem::path page = dir.path() / "long.html";
  ProcessOptions make;
  make.args = {"-q", source.string(), "-o", page.string()};
  make.env["NUVOR_SOUNDFONT"] = "/nonexistent";
  const ProcessResult made = run_process(NVS2MID_BINARY, make);
  ASSERT_EQ(made.exit_code, 0) << made.err;

  ProcessOptions play;
  play.args = {"node", (testing::browser_scripts() / "page_player.mjs").string(),
               dir.path().string(), page.string()};
  const ProcessResult run = run_process("/usr/bin/env", play);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::map<std::string, PageReport> reports = read_reports(run.out);
  ASSERT_EQ(reports.count("long"), 1u) << run.out;
  const PageReport& report = reports.at("long");
  // Drawn so far: the first notes, not all 800.
  EXPECT_GT(number(report, "notes"), 0);
  EXPECT_LT(number(report, "notes"), 800);
  // The text's first 400 lines are marked as the page opens, one element a
  // line; the rest follow a slice at a time.
  EXPECT_GE(number(report, "elements"), 400);
  EXPECT_GT(number(report, "playhead", 1), number(report, "playhead", 0));
  EXPECT_GT(number(report, "position"), 200);
  for (const char* click : {"note_click", "text_click"}) {
    SCOPED_TRACE(click);
    EXPECT_GE(number(report, click, 1), number(report, click, 0) - 1);
    EXPECT_LT(number(report, click, 1), number(report, click, 0) + 250);
  }
}

}  // namespace
}  // namespace nuvor
