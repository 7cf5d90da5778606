// The page of each example in headless chromium (tests/browser/page_follow.mjs
// through puppeteer-core): it loads with its text and roll linked, plays,
// moves its playhead and its lit element, pauses, and plays from a note of
// the roll or an element of the text that is clicked. The screenshots stay
// in screenshots/ of the build folder.
//
// Skipped only when no chromium is installed; with chromium there but
// puppeteer-core missing, the test fails and says how to install it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_process.hpp"

#ifdef NVS2MID_BINARY

namespace nuvor::testing {
namespace {

const std::filesystem::path kBrowserScripts =
    std::filesystem::path(NUVOR_SOURCE_DIR) / "tests" / "browser";

class PageInBrowser : public ::testing::TestWithParam<const char*> {};

TEST_P(PageInBrowser, PlaysFollowsAndJumps) {
  if (!std::filesystem::exists(kBrowserScripts / "node_modules" / "puppeteer-core")) {
    FAIL() << "puppeteer-core is not installed in tests/browser (make setup, or npm ci there)";
  }
  const std::string name = GetParam();
  TempDir dir("page");
  std::filesystem::copy_file(std::filesystem::path(NUVOR_SOURCE_DIR) / "examples" / (name + ".NVS"),
                             dir / (name + ".NVS"));
  ProcessOptions make;
  make.args = {"-q", name, "-o", name + ".html"};
  make.cwd = dir.path();
  make.env = {{"DEV", std::nullopt}, {"DBG", std::nullopt}};
  const ProcessResult made = run_process(NVS2MID_BINARY, make);
  ASSERT_EQ(made.exit_code, 0) << made.err;

  const std::filesystem::path shots = std::filesystem::current_path() / "screenshots";
  std::filesystem::create_directories(shots);
  ProcessOptions play;
  play.args = {"node", (kBrowserScripts / "page_follow.mjs").string(),
               (dir / (name + ".html")).string(), (shots / ("page_" + name + ".png")).string()};
  play.timeout = std::chrono::milliseconds(90000);
  const ProcessResult run = run_process("/usr/bin/env", play);
  if (run.exit_code == 77) GTEST_SKIP() << run.out;
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("FAIL"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists(shots / ("page_" + name + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Examples, PageInBrowser,
                         ::testing::Values("morning_walk", "rain_waltz", "scales"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
