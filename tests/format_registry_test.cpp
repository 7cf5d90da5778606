// The formats registry: every row says all nvs2mid needs to know about its
// format, and what nvs2mid writes in a format is what that row recognises
// as its own, and no other row does.
#include "outputs/format_registry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/playground/playground_page.hpp"
#include "programs/nvs2mid_usage.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

TEST(FormatRegistry, EveryRowSaysWhatItIsAndHowItIsWritten) {
  std::set<std::string_view> names;
  std::set<std::string_view> extensions;
  for (const OutputFormatInfo& row : output_formats()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_FALSE(row.name.empty());
    EXPECT_FALSE(row.description().empty());
    EXPECT_NE(row.mark.looks_like_ours, nullptr);
    EXPECT_NE(row.for_source, nullptr);
    EXPECT_TRUE(names.insert(row.name).second) << "two rows share the name";
    EXPECT_EQ(format_named(row.name), &row);
    EXPECT_EQ(&format_info(row.format), &row);
    ASSERT_TRUE(row.extensions[0].starts_with('.'));
    for (std::string_view extension : row.extensions) {
      if (extension.empty()) continue;
      EXPECT_TRUE(extensions.insert(extension).second) << extension << " asks for two formats";
      EXPECT_EQ(format_for_file("song" + std::string(extension)), &row);
    }
    // A synthesiser plays the MIDI track: every sound file makes one.
    EXPECT_TRUE(!row.synthesiser || row.midi_track);
  }
}

// Every format but the playground is written from a piece of several parts
// too, the event list and the page with each part's places. The playground
// opens with the text of one source, which a piece has not.
TEST(FormatRegistry, EveryFormatButThePlaygroundHasAWriterForAPiece) {
  EXPECT_EQ(one_source_formats_in_words(), "a playground page");
  for (const OutputFormatInfo& row : output_formats()) {
    if (row.format == OutputFormat::kPlayground) continue;
    EXPECT_NE(row.for_piece, nullptr) << row.name;
  }
}

// The help text is written for people, not made from the rows: it must name
// every format and extension that a row adds.
TEST(FormatRegistry, TheHelpNamesEveryFormat) {
  for (const OutputFormatInfo& row : output_formats()) {
    EXPECT_NE(kNvs2midUsage.find(row.name), std::string_view::npos) << row.name;
    for (std::string_view extension : row.extensions) {
      if (extension.empty()) continue;
      EXPECT_NE(kNvs2midUsage.find(extension), std::string_view::npos) << extension;
    }
  }
}

#ifdef NVS2MID_BINARY

constexpr const char* kSmallSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

testing::ProcessResult write(const testing::TempDir& dir, const std::string& output) {
  return testing::run_in_dir(dir.path(), NVS2MID_BINARY,
                             {"song", "-q", "-o", output, "--soundfont", kSmallSoundFont},
                             {{"NUVOR_SOUNDFONT", std::nullopt}});
}

// Each format is written, then written again over itself without --force:
// its row knows the file for its own. Every other format refuses to replace
// it, so no row takes another's file for its own.
TEST(FormatRegistry, WhatNvs2midWritesIsKnownByItsRowAlone) {
  if (!std::filesystem::exists(kSmallSoundFont)) GTEST_SKIP() << kSmallSoundFont << " is missing";
  for (const OutputFormatInfo& row : output_formats()) {
    SCOPED_TRACE(std::string(row.name));
    // The playground page is carried only by an nvs2mid built after it.
    if (row.format == OutputFormat::kPlayground && playground_page().empty()) continue;
    testing::TempDir dir;
    dir.write("song.NVS", "V90 C D E F | G A B C |\n");
    const std::string own = "song" + std::string(row.extensions[0]);
    testing::ProcessResult first = write(dir, own);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    testing::ProcessResult again = write(dir, own);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    for (const OutputFormatInfo& other : output_formats()) {
      if (&other == &row) continue;
      const std::string name = "other" + std::string(other.extensions[0]);
      std::filesystem::copy_file(dir.path() / own, dir.path() / name,
                                 std::filesystem::copy_options::overwrite_existing);
      testing::ProcessResult refused = write(dir, name);
      EXPECT_EQ(refused.exit_code, 1) << other.name << " took it for its own";
      EXPECT_NE(refused.err.find("won't overwrite " + name), std::string::npos) << refused.err;
    }
  }
}

#endif

}  // namespace
}  // namespace nuvor
