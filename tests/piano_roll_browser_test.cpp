// The piano roll as a browser shows it: headless chromium renders the
// picture, and the screenshot's pixels are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "compile/compile.hpp"
#include "formats/roll/piano_roll_writer.hpp"
#include "support/browser.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::Rgb;
using testing::TempDir;

// The roll's notes are blue over grey rows: blue stands well above red.
bool is_note(Rgb p) {
  return p.b - p.r > 40;
}

class PianoRollInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::find_chromium().empty()) {
      GTEST_SKIP() << "chromium is not installed: the piano roll is not checked in a browser "
                      "(apt-get install chromium, or set CHROMIUM)";
    }
    const std::string missing = testing::browser_scripts_missing();
    ASSERT_TRUE(missing.empty()) << missing;
  }

  // Draws `source` into `file` and returns its layout.
  PianoRollLayout draw(std::string_view source, const std::filesystem::path& file) {
    CompileSettings settings;
    std::string console;
    StringSink console_sink(console);
    TextWriter console_text(console_sink);
    PieceExtent extent;
    compile(source, extent, console_text, settings);
    std::string svg;
    StringSink svg_sink(svg);
    TextWriter svg_text(svg_sink);
    SinglePicture picture(svg_text);
    PianoRollWriter writer(picture, settings.whole_ticks, extent);
    compile(source, writer, console_text, settings);
    EXPECT_TRUE(writer.finish());
    std::ofstream(file, std::ios::binary) << svg;
    return writer.layout();
  }
};

// Two bars of D major, D4 to D5: rows from C#4 (61) to D#5 (75), 15 rows of
// 12 px. The line's top is 10 px down, its band of four 15 px rows above the
// roll: the roll starts at y 70, and F#4 (66) is 9 rows below D#5, at y 178.
// F#4 is the third quarter note, 96 ticks in: x 60 + 48 = 108; it sounds 42
// ticks, 21 px. The picture is 60 + 2 * 96 + 30 = 282 px wide and
// 10 + 60 + 180 + 10 = 260 px high.
TEST_F(PianoRollInBrowser, RendersAtItsLayoutSizeWithTheNoteWhereTheLayoutPutsIt) {
  TempDir dir("nvs2mid-roll-browser");
  const auto svg = dir.path() / "roll.svg";
  const PianoRollLayout layout = draw(":2: L4 D E F G | A B >C D |\n", svg);
  EXPECT_EQ(layout.width(), 282);
  EXPECT_EQ(layout.height(0), 260);
  const testing::Screenshot shot = testing::screenshot(svg, dir.path() / "roll.png", 400, 300);
  ASSERT_EQ(shot.error, "");
  EXPECT_EQ(shot.width, 282);
  EXPECT_EQ(shot.height, 260);
  EXPECT_EQ(shot.image.width, 282);
  EXPECT_EQ(shot.image.height, 260);

  // The F#4 bar covers x 108 to 129 and y 178.5 to 189.5.
  const int mid_y = 184;
  EXPECT_TRUE(is_note(shot.image.at(109, mid_y)));
  EXPECT_TRUE(is_note(shot.image.at(118, mid_y)));
  EXPECT_TRUE(is_note(shot.image.at(127, mid_y)));
  EXPECT_FALSE(is_note(shot.image.at(106, mid_y)));
  EXPECT_FALSE(is_note(shot.image.at(131, mid_y)));
  EXPECT_FALSE(is_note(shot.image.at(118, 176)));
  EXPECT_FALSE(is_note(shot.image.at(118, 191)));

  // Every text is at least 11 px; the axis names F#4 on its row, not Gb4,
  // and its names stand a row apart.
  std::vector<int> axis_middles;
  bool named_f_sharp = false;
  for (const auto& text : shot.texts) {
    EXPECT_GE(text.font_px, 11) << text.text;
    if (text.cls != "axis") continue;
    EXPECT_NE(text.text, "Gb4");
    EXPECT_LE(text.x + text.width, 60) << text.text;
    axis_middles.push_back(text.y + text.height / 2);
    if (text.text == "F#4") {
      named_f_sharp = true;
      EXPECT_NEAR(text.y + text.height / 2.0, mid_y, 3);
    }
  }
  EXPECT_TRUE(named_f_sharp);
  EXPECT_EQ(axis_middles.size(), 15u);
  std::sort(axis_middles.begin(), axis_middles.end());
  for (std::size_t i = 1; i < axis_middles.size(); ++i) {
    EXPECT_GE(axis_middles[i] - axis_middles[i - 1], 11);
  }
}

}  // namespace
}  // namespace nuvor
