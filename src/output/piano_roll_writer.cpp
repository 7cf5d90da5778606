#include "output/piano_roll_writer.hpp"

#include <algorithm>

#include "output/note_names.hpp"

namespace nuvor {

namespace {

// Layout, in pixels.
constexpr int kPxPerWhole = 96;     // a 4/4 bar is 96 pixels wide
constexpr int kWholesPerLine = 16;  // one line of the roll
constexpr int kLeft = 44;           // room for the pitch axis
constexpr int kRight = 12;
constexpr int kLineWidth = kPxPerWhole * kWholesPerLine;
constexpr int kWidth = kLeft + kLineWidth + kRight;
constexpr int kBand = 44;      // above each line: tempo, key, time and bar-number rows
constexpr int kRowHeight = 8;  // one semitone
constexpr int kGap = 20;       // between lines
constexpr int kMinRows = 13;   // at least an octave, so an empty roll still has an axis

// Baselines of the four marker rows inside the band.
constexpr int kTempoRow = 0;
constexpr int kKeyRow = 1;
constexpr int kTimeRow = 2;
constexpr int kBarRow = 3;
constexpr std::string_view kRowNames[] = {"tempo", "key", "time", "bar"};

bool is_black_key(int pitch) {
  switch (pitch % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
      return true;
    default:
      return false;
  }
}

}  // namespace

void PieceExtent::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                       std::int16_t velocity, bool) {
  if (note >= 0 && note <= 127 && gate > 0 && velocity > 0) {
    lowest_ = std::min<int>(lowest_, note);
    highest_ = std::max<int>(highest_, note);
    end_ = std::max(end_, now_ + gate);
  }
  advance(step);
}

PianoRollWriter::PianoRollWriter(TextWriter& out, std::int16_t whole_ticks,
                                 const PieceExtent& extent)
    : out_(out), whole_(whole_ticks > 0 ? whole_ticks : 192) {
  span_ = std::int64_t{whole_} * kWholesPerLine;
  const std::int64_t end = extent.end_ticks();
  const std::int64_t lines = std::max<std::int64_t>(1, (end + span_ - 1) / span_);
  systems_ = static_cast<int>(std::min<std::int64_t>(lines, kMaxSystems));
  cut_short_ = lines > kMaxSystems;

  // The pitches played, one semitone of air on each side.
  lowest_ = extent.has_notes() ? std::max(0, extent.lowest() - 1) : 60;
  highest_ = extent.has_notes() ? std::min(127, extent.highest() + 1) : 72;
  while (highest_ - lowest_ + 1 < kMinRows) {
    if (highest_ < 127) ++highest_;
    if (highest_ - lowest_ + 1 < kMinRows && lowest_ > 0) --lowest_;
  }

  const int height = system_top(systems_) + (cut_short_ ? kBand : 0);
  out_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  out_.write(kPianoRollMark);
  out_.put('\n');
  out_.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
  out_.write_int(kWidth);
  out_.write("\" height=\"");
  out_.write_int(height);
  out_.write("\" viewBox=\"0 0 ");
  out_.write_int(kWidth);
  out_.put(' ');
  out_.write_int(height);
  out_.write("\" font-family=\"sans-serif\" font-size=\"8\">\n");
  out_.write(
      "<style>\n"
      ".roll{fill:#fbfbfb;stroke:#888;stroke-width:0.5}\n"
      ".black{fill:#ececec}\n"
      ".octave{stroke:#c8c8c8;stroke-width:0.5}\n"
      ".axis{fill:#444;font-size:7px;text-anchor:end}\n"
      ".label{fill:#999;font-size:7px;text-anchor:end}\n"
      ".barline{stroke:#666;stroke-width:0.75}\n"
      ".barnum{fill:#333;font-size:8px}\n"
      ".marker{fill:#8a3b12;font-size:8px}\n"
      ".note,.note-cont{fill:#1f5aa6;stroke:#0d2c55;stroke-width:0.5}\n"
      "</style>\n");
  out_.write("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
  for (int system = 0; system < systems_; ++system) draw_frame(system);
  // Bar 1 starts the piece.
  out_.write("<text class=\"barnum\" x=\"");
  out_.write_int(kLeft + 2);
  out_.write("\" y=\"");
  out_.write_int(system_top(0) + 10 * kBarRow + 10);
  out_.write("\">1</text>\n");
}

void PianoRollWriter::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                           std::int16_t velocity, bool sharp_names) {
  if (note >= 0 && note <= 127 && gate > 0 && velocity > 0) {
    Sounding& slot = sounding_[static_cast<std::size_t>(note)];
    if (slot.active) {
      // The earlier note of this pitch ends where this one starts; one that
      // started at this very instant would last no time and is dropped.
      if (slot.start < now_) {
        slot.end = std::min(slot.end, now_);
        draw_note(note, slot);
      }
    }
    slot.start = now_;
    slot.end = now_ + gate;
    slot.velocity = std::min<std::int16_t>(velocity, 127);
    slot.sharp_names = sharp_names;
    slot.active = true;
  }
  advance(step);
}

void PianoRollWriter::bar(std::int16_t number, std::int16_t) {
  const int system = system_of(now_);
  if (system < 0) return;
  const std::int64_t x = x_hundredths(now_, system);
  out_.write("<line class=\"barline\" x1=\"");
  write_hundredths(x);
  out_.write("\" x2=\"");
  write_hundredths(x);
  out_.write("\" y1=\"");
  out_.write_int(system_top(system) + kBand - 8);
  out_.write("\" y2=\"");
  out_.write_int(pitch_top(system, lowest_) + kRowHeight);
  out_.write("\"/>\n<text class=\"barnum\" x=\"");
  write_hundredths(x + 200);
  out_.write("\" y=\"");
  out_.write_int(system_top(system) + 10 * kBarRow + 10);
  out_.write("\">");
  out_.write_int(number);
  out_.write("</text>\n");
}

void PianoRollWriter::key_signature(std::int16_t count, bool sharps) {
  if (!begin_marker(kKeyRow)) return;
  if (count == 0) {
    out_.write(sharps ? "no sharps" : "no flats");
  } else {
    out_.write_int(count);
    out_.write(sharps ? " sharp" : " flat");
    if (count != 1) out_.put('s');
  }
  out_.write("</text>\n");
}

void PianoRollWriter::time_signature(std::int16_t numerator, std::int16_t denominator) {
  if (!begin_marker(kTimeRow)) return;
  out_.write_int(numerator);
  out_.put('/');
  out_.write_int(denominator);
  out_.write("</text>\n");
}

void PianoRollWriter::tempo(std::int16_t tempo) {
  if (!begin_marker(kTempoRow)) return;
  // A quarter note sign, then the quarter notes per minute.
  out_.write("&#9833;=");
  out_.write_int(tempo);
  out_.write("</text>\n");
}

void PianoRollWriter::finish() {
  for (int pitch = 0; pitch < 128; ++pitch) {
    Sounding& slot = sounding_[static_cast<std::size_t>(pitch)];
    if (slot.active) draw_note(pitch, slot);
    slot.active = false;
  }
  if (cut_short_) {
    out_.write("<text class=\"marker\" x=\"");
    out_.write_int(kLeft);
    out_.write("\" y=\"");
    out_.write_int(system_top(systems_) + 16);
    out_.write("\">The piece goes on; the roll shows its first ");
    out_.write_int(std::int64_t{kMaxSystems} * kWholesPerLine);
    out_.write(" whole notes.</text>\n");
  }
  out_.write("</svg>\n");
}

void PianoRollWriter::draw_frame(int system) {
  const int top = system_top(system);
  const int roll_top = pitch_top(system, highest_);
  const int rows = highest_ - lowest_ + 1;
  for (int row = 0; row < 4; ++row) {
    out_.write("<text class=\"label\" x=\"");
    out_.write_int(kLeft - 3);
    out_.write("\" y=\"");
    out_.write_int(top + 10 * row + 10);
    out_.write("\">");
    out_.write(kRowNames[row]);
    out_.write("</text>\n");
  }
  out_.write("<rect class=\"roll\" x=\"");
  out_.write_int(kLeft);
  out_.write("\" y=\"");
  out_.write_int(roll_top);
  out_.write("\" width=\"");
  out_.write_int(kLineWidth);
  out_.write("\" height=\"");
  out_.write_int(rows * kRowHeight);
  out_.write("\"/>\n");
  for (int pitch = highest_; pitch >= lowest_; --pitch) {
    const int y = pitch_top(system, pitch);
    if (is_black_key(pitch)) {
      out_.write("<rect class=\"black\" x=\"");
      out_.write_int(kLeft);
      out_.write("\" y=\"");
      out_.write_int(y);
      out_.write("\" width=\"");
      out_.write_int(kLineWidth);
      out_.write("\" height=\"");
      out_.write_int(kRowHeight);
      out_.write("\"/>\n");
    }
    if (pitch % 12 == 0) {
      // The line under each C marks the octaves.
      out_.write("<line class=\"octave\" x1=\"");
      out_.write_int(kLeft);
      out_.write("\" x2=\"");
      out_.write_int(kLeft + kLineWidth);
      out_.write("\" y1=\"");
      out_.write_int(y + kRowHeight);
      out_.write("\" y2=\"");
      out_.write_int(y + kRowHeight);
      out_.write("\"/>\n");
    }
    out_.write("<text class=\"axis\" x=\"");
    out_.write_int(kLeft - 3);
    out_.write("\" y=\"");
    out_.write_int(y + kRowHeight - 1);
    out_.write("\">");
    out_.write(kFlatNames[static_cast<std::size_t>(pitch % 12)]);
    out_.write_int(pitch / 12 - 1);
    out_.write("</text>\n");
  }
}

// One rectangle per line the note touches.
void PianoRollWriter::draw_note(int pitch, const Sounding& note) {
  std::int64_t from = note.start;
  bool first = true;
  while (from < note.end) {
    // A piece of a note starts inside a line, never at the end of the last.
    const std::int64_t line = from / span_;
    if (line >= systems_) return;
    const int system = static_cast<int>(line);
    const std::int64_t line_end = (std::int64_t{system} + 1) * span_;
    const std::int64_t to = std::min(note.end, line_end);
    const std::int64_t x = x_hundredths(from, system);
    const std::int64_t width = (to - from) * kPxPerWhole * 100 / whole_;
    // Louder notes are darker: opacity from 0.25 at velocity 1 to 1 at 127.
    const int opacity = 25 + 75 * note.velocity / 127;
    out_.write(first ? "<rect class=\"note\" x=\"" : "<rect class=\"note-cont\" x=\"");
    write_hundredths(x);
    out_.write("\" y=\"");
    out_.write_int(pitch_top(system, pitch));
    out_.write(".5\" width=\"");
    write_hundredths(std::max<std::int64_t>(width, 50));
    out_.write("\" height=\"");
    out_.write_int(kRowHeight - 1);
    out_.write("\" fill-opacity=\"");
    write_hundredths(opacity);
    out_.write("\"><title>");
    out_.write((note.sharp_names ? kSharpNames : kFlatNames)[static_cast<std::size_t>(pitch % 12)]);
    out_.write_int(pitch / 12 - 1);
    out_.write(" velocity ");
    out_.write_int(note.velocity);
    out_.write("</title></rect>\n");
    first = false;
    from = to;
  }
}

// Opens the text of a marker at the present time; false beyond the picture.
bool PianoRollWriter::begin_marker(int row) {
  const int system = system_of(now_);
  if (system < 0) return false;
  out_.write("<text class=\"marker\" x=\"");
  write_hundredths(x_hundredths(now_, system) + 200);
  out_.write("\" y=\"");
  out_.write_int(system_top(system) + 10 * row + 10);
  out_.write("\">");
  return true;
}

int PianoRollWriter::system_of(std::int64_t t) const {
  const std::int64_t system = t / span_;
  if (system < systems_) return static_cast<int>(system);
  if (system == systems_ && t % span_ == 0) return systems_ - 1;
  return -1;
}

std::int64_t PianoRollWriter::x_hundredths(std::int64_t t, int system) const {
  return std::int64_t{kLeft} * 100 + (t - system * span_) * kPxPerWhole * 100 / whole_;
}

int PianoRollWriter::system_top(int system) const {
  return system * (kBand + (highest_ - lowest_ + 1) * kRowHeight + kGap) + kGap / 2;
}

int PianoRollWriter::pitch_top(int system, int pitch) const {
  return system_top(system) + kBand + (highest_ - pitch) * kRowHeight;
}

void PianoRollWriter::write_hundredths(std::int64_t value) {
  if (value < 0) {
    out_.put('-');
    value = -value;
  }
  out_.write_int(value / 100);
  const int fraction = static_cast<int>(value % 100);
  if (fraction == 0) return;
  out_.put('.');
  out_.put(static_cast<char>('0' + fraction / 10));
  if (fraction % 10 != 0) out_.put(static_cast<char>('0' + fraction % 10));
}

}  // namespace nuvor
