// nvs2mid given many files at once, as a shell's * gives them: sources and
// piece files are compiled, everything else is named once and left alone,
// and the status says 2 only when nothing was written.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

namespace fs = std::filesystem;

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Nvs2midSources, AmongSeveralOnlySourcesAndPiecesAreCompiled) {
  TempDir dir("nvs2mid-sources");
  dir.write("README.txt", "Tunes for the spring concert.\n");
  dir.write("old.mid", "MThd not ours\n");
  dir.write("s.NVS", "C D E F |\n");
  dir.write("T.nvs", "G A B |\n");
  dir.write("duo.piece", "part s\n");
  const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY,
                                       {"README.txt", "old.mid", "s.NVS", "T.nvs", "duo.piece"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(count_of(run.err,
                     "skipped README.txt, old.mid: neither a source (.NVS) nor a piece "
                     "file (.piece)\n"),
            1u)
      << run.err;
  EXPECT_EQ(count_of(run.err, "README"), 1u) << run.err;
  for (const char* written : {"s.mid", "T.mid", "duo.mid"}) {
    EXPECT_TRUE(fs::exists(dir / written)) << written;
  }
  EXPECT_FALSE(fs::exists(dir / "README.mid"));
  EXPECT_EQ(read_file(dir / "old.mid"), "MThd not ours\n");
}

// One file named alone is compiled whatever its name, as nuvor compiles it.
TEST(Nvs2midSources, OneNamedAloneIsCompiledWhateverItsName) {
  TempDir dir("nvs2mid-one-source");
  dir.write("tune.txt", "C D E F |\n");
  const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY, {"tune.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir / "tune.mid"));
  EXPECT_EQ(run.err.find("skipped"), std::string::npos);
}

// A source refused for its command line (its MIDI file would replace a
// source) after another was written: the status says a file was not
// replaced, not that nothing was written; when nothing was, it is 2.
TEST(Nvs2midSources, StatusTwoOnlyWhenNothingWasWritten) {
  TempDir dir("nvs2mid-statuses");
  dir.write("a.NVS", "C D |\n");
  dir.write("b.NVS", "E F |\n");
  fs::create_symlink("a.NVS", dir / "b.mid");
  const ProcessResult both = run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "a.NVS", "b.NVS"});
  EXPECT_EQ(both.exit_code, 1) << both.err;
  EXPECT_TRUE(fs::exists(dir / "a.mid"));
  EXPECT_EQ(count_of(both.err, "won't overwrite the source b.mid"), 1u) << both.err;
  EXPECT_EQ(read_file(dir / "a.NVS"), "C D |\n");

  // With both MIDI files naming the other source, nothing is written.
  fs::remove(dir / "a.mid");
  fs::create_symlink("b.NVS", dir / "a.mid");
  const ProcessResult neither = run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "a.NVS", "b.NVS"});
  EXPECT_EQ(neither.exit_code, 2) << neither.err;
  EXPECT_EQ(read_file(dir / "a.NVS"), "C D |\n");
  EXPECT_EQ(read_file(dir / "b.NVS"), "E F |\n");
}

}  // namespace
}  // namespace nuvor::testing

#endif
