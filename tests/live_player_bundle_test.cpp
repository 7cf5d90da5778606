// The live page's SoundFont player is committed as a bundle so that the
// build needs no npm: it must be what its sources and pinned packages make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_process.hpp"

namespace nuvor {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(LivePlayerBundle, IsWhatItsSourcesMake) {
  const fs::path player = fs::path(NUVOR_SOURCE_DIR) / "src/live/player";
  ASSERT_TRUE(fs::exists(player / "node_modules/.bin/esbuild"))
      << "the player's npm packages are not installed in src/live/player (make setup, or npm ci "
         "there)";
  TempDir dir("live-player-bundle");
  ProcessOptions options;
  options.args = {(player / "build.sh").string(), (dir.path() / "bundle.js").string()};
  options.timeout = std::chrono::milliseconds(120000);
  const ProcessResult built = run_process("/bin/sh", options);
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string rebuilt = bytes_of(dir.path() / "bundle.js");
  EXPECT_GT(rebuilt.size(), 100000u);  // FluidSynth is in it
  EXPECT_TRUE(rebuilt == bytes_of(player / "player.bundle.js"))
      << "src/live/player/player.bundle.js is not what build.sh makes: run it and commit the "
         "result";
}

}  // namespace
}  // namespace nuvor
