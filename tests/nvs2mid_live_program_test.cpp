// nvs2mid --live runs the live server nvs2mid-live from nvs2mid's own
// folder: nvs2mid itself starts without the web server's libraries, and a
// PATH that holds another nvs2mid-live is never followed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_process.hpp"

namespace nuvor {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;

TEST(Nvs2midLiveProgram, Nvs2midLoadsNoWebServerLibraries) {
  ProcessOptions options;
  options.args = {NVS2MID_BINARY};
  const ProcessResult listed = run_process("/usr/bin/ldd", options);
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  for (const char* library : {"httplib", "libssl", "libcrypto", "brotli"}) {
    EXPECT_EQ(listed.out.find(library), std::string::npos) << library << "\n" << listed.out;
  }
  // The server beside it does link them: the split is where it belongs.
  options.args = {(fs::path(NVS2MID_BINARY).parent_path() / "nvs2mid-live").string()};
  const ProcessResult server = run_process("/usr/bin/ldd", options);
  EXPECT_NE(server.out.find("httplib"), std::string::npos) << server.out;
}

TEST(Nvs2midLiveProgram, IsFoundBesideNvs2midNeverThroughPath) {
  TempDir dir("nvs2mid-live-alone");
  const fs::path alone = dir.path() / "nvs2mid";
  fs::copy_file(NVS2MID_BINARY, alone);
  std::ofstream(dir.path() / "song.NVS") << "C4 D4 |\n";
  ProcessOptions options;
  options.args = {"--live", "song.NVS"};
  options.cwd = dir.path();
  // A PATH holding the build's nvs2mid-live, which must not be taken.
  options.env = {{"PATH", fs::path(NVS2MID_BINARY).parent_path().string() + ":/usr/bin:/bin"}};
  options.timeout = std::chrono::milliseconds(20000);
  const ProcessResult run = run_process(alone, options);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.err, "nvs2mid: can't start the live server " +
                         (dir.path() / "nvs2mid-live").string() + ": No such file or directory\n");
}

TEST(Nvs2midLiveProgram, ServesOnlyWhatLiveAsksFor) {
  TempDir dir("nvs2mid-live-asked");
  std::ofstream(dir.path() / "song.NVS") << "C4 D4 |\n";
  const fs::path server = fs::path(NVS2MID_BINARY).parent_path() / "nvs2mid-live";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"song.NVS"},
       "nvs2mid: nvs2mid-live serves what nvs2mid --live SOURCE asks for; run that "
       "instead\n"},
      {{"--live", "song.NVS", "-o", "a.mid"}, "nvs2mid: --live writes no files; leave out -o\n"},
  };
  for (const Case& each : cases) {
    ProcessOptions options;
    options.args = each.args;
    options.cwd = dir.path();
    const ProcessResult run = run_process(server, options);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_EQ(run.err, each.err);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "a.mid"));
}

}  // namespace
}  // namespace nuvor
