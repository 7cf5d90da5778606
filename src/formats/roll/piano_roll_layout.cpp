/*
 * Works out the roll's geometry once, in the constructor, from the piece's length, pitches and
 * drums, and answers position queries from it. A time becomes a line through line_of, and its -1
 * must be caught before a position is asked for. line_top then places the line inside its own
 * picture, and the other heights within the line build on it.
 */
#include "formats/roll/piano_roll_layout.hpp"

#include <algorithm>

namespace nuvor {

PianoRollLayout::PianoRollLayout(std::int16_t whole_ticks, const PieceExtent& extent,
                                 int lines_per_picture, int legend_entries)
    : whole_(whole_ticks > 0 ? whole_ticks : 192), per_picture_(std::max(1, lines_per_picture)) {
  const std::int64_t end = extent.end_ticks();
  const std::int64_t full_line = std::int64_t{whole_} * kWholesPerLine;
  // A piece shorter than a line: a line of its length, rounded up to whole notes.
  const std::int64_t wholes = std::max<std::int64_t>(1, (end + whole_ - 1) / whole_);
  // At 192 ticks per whole, a piece of 200 ticks takes 2 wholes, a line of 384 ticks. An empty
  // piece still gets one whole, so span_ can be a divisor.
  span_ = std::min(full_line, wholes * whole_);
  const std::int64_t lines = std::max<std::int64_t>(1, (end + span_ - 1) / span_);
  lines_ = static_cast<int>(std::min<std::int64_t>(lines, kMaxLines));
  cut_short_ = lines > kMaxLines;

  // The pitches played, one semitone of air on each side.
  lowest_ = extent.has_notes() ? std::max(0, extent.lowest() - 1) : 60;
  highest_ = extent.has_notes() ? std::min(127, extent.highest() + 1) : 72;
  // Grows by turns up and down: pitch 60 alone starts as 59 to 61 and ends as 54 to 66. At either
  // end of the MIDI range only the other side grows.
  while (rows() < kMinRows) {
    if (highest_ < 127) ++highest_;
    if (rows() < kMinRows && lowest_ > 0) --lowest_;
  }

  drum_row_.fill(-1);
  for (int note = 127; note >= 0; --note) {
    if (extent.plays_drum(note))
      drum_row_[static_cast<std::size_t>(note)] = static_cast<std::int8_t>(drum_rows_++);
  }
  if (drum_rows_ > 0) left_ = kDrumLeft;
  if (legend_entries > 0) {
    // A full line is 1536 pixels, which holds 6 columns, so 7 entries take 2 rows.
    legend_columns_ = std::max(1, line_width() / kLegendColumn);
    legend_rows_ = (legend_entries + legend_columns_ - 1) / legend_columns_;
    // Needs left_ in its final state, so the drum check comes first.
    min_width_ = left_ + kLegendColumn;
  }
}

int PianoRollLayout::legend_baseline(int entry) const {
  return (has_head() ? kHeadRow : 0) + (entry / legend_columns_ + 1) * kLegendRow - 2;
}

int PianoRollLayout::end_line(int picture) const {
  return std::min(lines_, first_line(picture) + per_picture_);
}

int PianoRollLayout::height(int picture) const {
  const int lines = end_line(picture) - first_line(picture);
  return (has_head() ? kHeadRow : 0) + legend_height() + lines * line_pitch() +
         (has_foot(picture) ? kHeadRow : 0);
}

int PianoRollLayout::line_of(std::int64_t t) const {
  const std::int64_t line = t / span_;
  if (line < lines_) return static_cast<int>(line);
  if (line == lines_ && t % span_ == 0) return lines_ - 1;
  return -1;
}

int PianoRollLayout::line_top(int line) const {
  const int in_picture = line - first_line(picture_of_line(line));
  return (has_head() ? kHeadRow : 0) + legend_height() + kGap / 2 + in_picture * line_pitch();
}

int PianoRollLayout::band_baseline(int line, BandRow row) const {
  return line_top(line) + kBandRow * row + kTextPx;
}

int PianoRollLayout::pitch_top(int line, int pitch) const {
  return line_top(line) + kBand + (highest_ - pitch) * kRowHeight;
}

std::int64_t PianoRollLayout::x_hundredths(std::int64_t t, int line) const {
  return std::int64_t{left_} * 100 + width_hundredths(t - line * span_);
}

}  // namespace nuvor
