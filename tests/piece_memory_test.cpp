// Memory does not grow with the length of a piece's parts: nvs2mid writes a
// piece whose parts hold some hundred thousand notes each in about the same
// peak memory as one whose parts hold a few hundred.
#ifdef NVS2MID_BINARY

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_process.hpp"

extern char** environ;

namespace nuvor::testing {
namespace {

// "A few megabytes", in the kilobytes that ru_maxrss counts.
constexpr long kAllowedGrowthKb = 4 * 1024;

// Peak memory of one run of nvs2mid, or -1 when it did not end well.
long peak_kb(const std::vector<std::string>& args) {
  std::vector<std::string> words = {NVS2MID_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, NVS2MID_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

void write_part(const std::filesystem::path& path, std::string_view head, std::string_view bar,
                int bars) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  for (int i = 0; i < bars; ++i) out << bar;
}

TEST(PieceMemory, LongPartsNeedNoMoreThanShortOnes) {
  TempDir dir("nvs2mid-piece-memory");
  dir.write("band.piece", "part tune\npart bass instrument=34 transpose=-12\npart kit drums\n");
  long peak[2] = {0, 0};
  const int bars[2] = {50, 40'000};  // 8 notes a bar: 400 and 320 thousand notes a part
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(bars[i]);
    write_part(dir / "tune.NVS", "T120 :4/4: L8 ", "C D E F G A B >C< |\n", bars[i]);
    write_part(dir / "bass.NVS", ":4/4: L8 O3 ", "C C G G A A G G |\n", bars[i]);
    write_part(dir / "kit.NVS", ":4/4: L8 O2 ", "(C F#) F# (D F#) F# (C F#) F# (D F#) F# |\n",
               bars[i]);
    peak[i] = peak_kb({"-q", "-o", (dir / "band.mid").string(), (dir / "band.piece").string()});
    ASSERT_GT(peak[i], 0);
    EXPECT_GT(std::filesystem::file_size(dir / "band.mid"), std::uintmax_t(bars[i]) * 3 * 8 * 6);
  }
  EXPECT_LE(peak[1] - peak[0], kAllowedGrowthKb)
      << "peak memory " << peak[0] << " kB for short parts, " << peak[1] << " kB for long ones";
}

// The piano roll compiles each part once per picture and keeps one picture
// open: 4,000 bars are 250 lines, eight pictures written one after another.
TEST(PieceMemory, LongPartsDrawTheirRollInNoMoreThanShortOnes) {
  TempDir dir("nvs2mid-piece-memory");
  dir.write("band.piece", "part tune\npart bass instrument=34 transpose=-12\npart kit drums\n");
  long peak[2] = {0, 0};
  const int bars[2] = {50, 4'000};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(bars[i]);
    write_part(dir / "tune.NVS", "T120 :4/4: L8 ", "C D E F G A B >C< |\n", bars[i]);
    write_part(dir / "bass.NVS", ":4/4: L8 O3 ", "C C G G A A G G |\n", bars[i]);
    write_part(dir / "kit.NVS", ":4/4: L8 O2 ", "(C F#) F# (D F#) F# (C F#) F# (D F#) F# |\n",
               bars[i]);
    peak[i] = peak_kb(
        {"-q", "--force", "-o", (dir / "band.svg").string(), (dir / "band.piece").string()});
    ASSERT_GT(peak[i], 0);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "band-8.svg"));
  EXPECT_FALSE(std::filesystem::exists(dir / "band-9.svg"));
  EXPECT_LE(peak[1] - peak[0], kAllowedGrowthKb)
      << "peak memory " << peak[0] << " kB for short parts, " << peak[1] << " kB for long ones";
}

// The event list and the page of a piece compile each part from its file as
// they write it, and the page reads each part's text again for its text.
TEST(PieceMemory, LongPartsWriteTheirEventsAndPageInNoMoreThanShortOnes) {
  TempDir dir("nvs2mid-piece-memory");
  dir.write("band.piece", "part tune\npart bass instrument=34 transpose=-12\npart kit drums\n");
  long peak[2] = {0, 0};
  const int bars[2] = {50, 4'000};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(bars[i]);
    write_part(dir / "tune.NVS", "T120 :4/4: L8 ", "C D E F G A B >C< |\n", bars[i]);
    write_part(dir / "bass.NVS", ":4/4: L8 O3 ", "C C G G A A G G |\n", bars[i]);
    write_part(dir / "kit.NVS", ":4/4: L8 O2 ", "(C F#) F# (D F#) F# (C F#) F# (D F#) F# |\n",
               bars[i]);
    peak[i] = peak_kb({"-q", "--force", "-o", (dir / "band.json").string(), "-o",
                       (dir / "band.html").string(), (dir / "band.piece").string()});
    ASSERT_GT(peak[i], 0);
    // Every note of every part is a line of the list, and every bar line a
    // line of the page's text.
    EXPECT_GT(std::filesystem::file_size(dir / "band.json"), std::uintmax_t(bars[i]) * 3 * 8 * 60);
    EXPECT_GT(std::filesystem::file_size(dir / "band.html"), std::uintmax_t(bars[i]) * 3 * 20);
  }
  EXPECT_LE(peak[1] - peak[0], kAllowedGrowthKb)
      << "peak memory " << peak[0] << " kB for short parts, " << peak[1] << " kB for long ones";
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
