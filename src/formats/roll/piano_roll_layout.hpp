// Where everything of the piano roll goes, in pixels.
//
// The roll is laid out like the lines of a score: each line covers the same
// span of time, 16 whole notes (16 bars of 4/4), and the lines stack
// downwards, each with its own pitch axis and bar numbers. A piece shorter
// than one line gets a line just as long as the piece, in whole notes, so a
// short piece is not lost in a wide empty roll.
//
// A long roll is cut into pictures of at most kLinesPerPicture lines each
// (about a quarter of an hour at a moderate tempo), so that a browser shows
// every picture quickly however long the piece is (where only one picture
// can be written, it holds every line). A picture of several has
// a head that says which part of the piece it shows and a foot that links
// to the next one. The roll stops after kMaxLines lines (several hours of
// music); cut_short() then says the piece went on.
//
// A roll of several parts has a legend under the head of each picture, and
// the drums its drum parts play get rows of their own under the pitched
// rows, the highest note at the top as for pitches, named by drum (the axis
// is wider then, for the drums' names).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "events/piece_extent.hpp"

namespace nuvor {

class PianoRollLayout {
 public:
  static constexpr int kPxPerWhole = 96;     // a 4/4 bar is 96 pixels wide
  static constexpr int kWholesPerLine = 16;  // one full line of the roll
  static constexpr int kLinesPerPicture = 32;
  static constexpr int kMaxLines = 1000;
  static constexpr int kTextPx = 11;     // every text: readable at normal zoom
  static constexpr int kRowHeight = 12;  // one semitone: room for its name
  static constexpr int kLeft = 60;       // the pitch axis and the band's row names
  static constexpr int kRight = 30;      // room for the number of a closing bar line
  static constexpr int kBandRow = 15;    // one of the marker rows above each line
  static constexpr int kBand = 4 * kBandRow;
  static constexpr int kGap = 20;            // between lines
  static constexpr int kHeadRow = 24;        // the head and the foot of a picture of several
  static constexpr int kMinRows = 13;        // at least an octave, so an empty roll has an axis
  static constexpr int kDrumLeft = 130;      // room for "Acoustic Bass Drum"
  static constexpr int kLegendRow = 16;      // one row of the legend
  static constexpr int kLegendColumn = 240;  // one entry: a swatch, a name and an instrument

  // The rows of the band above each line, top to bottom.
  enum BandRow { kTempoRow, kKeyRow, kTimeRow, kBarRow };

  // `whole_ticks` must be positive (others are read as 192).
  // `legend_entries` is the number of parts the legend names (0: none).
  PianoRollLayout(std::int16_t whole_ticks, const PieceExtent& extent,
                  int lines_per_picture = kLinesPerPicture, int legend_entries = 0);

  int whole_ticks() const { return whole_; }
  std::int64_t line_ticks() const { return span_; }
  int lines() const { return lines_; }
  bool cut_short() const { return cut_short_; }
  int lowest() const { return lowest_; }
  int highest() const { return highest_; }
  int rows() const { return highest_ - lowest_ + 1; }
  int drum_rows() const { return drum_rows_; }
  // The drum row of note number `note`, 0 at the top; -1 when it has none.
  int drum_row(int note) const {
    return note >= 0 && note < 128 ? drum_row_[static_cast<std::size_t>(note)] : -1;
  }
  // The x where every line starts, right of the axis.
  int left() const { return left_; }
  int legend_columns() const { return legend_columns_; }
  int legend_height() const { return legend_rows_ > 0 ? legend_rows_ * kLegendRow + 4 : 0; }
  // The baseline of legend entry `entry` and the x where it starts.
  int legend_baseline(int entry) const;
  int legend_x(int entry) const { return left_ + entry % legend_columns_ * kLegendColumn; }

  int lines_per_picture() const { return per_picture_; }
  int pictures() const { return (lines_ + per_picture_ - 1) / per_picture_; }
  int picture_of_line(int line) const { return line / per_picture_; }
  int first_line(int picture) const { return picture * per_picture_; }
  // One past the last line of `picture`.
  int end_line(int picture) const;
  bool has_head() const { return pictures() > 1; }
  // A foot links to the next picture or says where a cut-short roll stops.
  bool has_foot(int picture) const { return picture + 1 < pictures() || cut_short_; }

  // At least as wide as one entry of the legend, so that a short piece's
  // legend is not cut off.
  int width() const { return std::max(left_ + line_width() + kRight, min_width_); }
  int line_width() const { return static_cast<int>(span_ * kPxPerWhole / whole_); }
  int height(int picture) const;
  // From the top of one line to the top of the next.
  int line_pitch() const { return kBand + (rows() + drum_rows_) * kRowHeight + kGap; }

  // The line that holds time `t`, or -1 beyond the roll. A time at the very
  // end of the last line belongs to it.
  int line_of(std::int64_t t) const;
  std::int64_t line_start(int line) const { return line * span_; }
  // Positions inside the picture that holds `line`.
  int line_top(int line) const;
  int band_baseline(int line, BandRow row) const;
  int pitch_top(int line, int pitch) const;
  int drum_top(int line, int note) const {
    return pitch_top(line, lowest_) + (1 + drum_row(note)) * kRowHeight;
  }
  // Under the pitched rows and the drum rows.
  int roll_bottom(int line) const {
    return pitch_top(line, lowest_) + (1 + drum_rows_) * kRowHeight;
  }
  // Hundredths of a pixel: the x of time `t`, on `line`.
  std::int64_t x_hundredths(std::int64_t t, int line) const;
  std::int64_t width_hundredths(std::int64_t ticks) const {
    return ticks * kPxPerWhole * 100 / whole_;
  }

 private:
  int whole_;
  std::int64_t span_;  // ticks per line
  int lines_;
  int per_picture_;
  bool cut_short_;
  int lowest_;
  int highest_;
  int drum_rows_ = 0;
  std::array<std::int8_t, 128> drum_row_{};
  int left_ = kLeft;
  int legend_columns_ = 1;
  int legend_rows_ = 0;
  int min_width_ = 0;
};

}  // namespace nuvor
