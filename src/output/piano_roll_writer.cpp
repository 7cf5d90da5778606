/*
 * Draws a stream of timed events as one or more SVG pictures, writing each out as the events come.
 * Notes and pauses move now_ forward, and bars and markers are placed at now_. A note waits in
 * sounding_, one slot per pitch, because its length is settled only when the same pitch starts
 * again, its picture closes or the piece ends. Bars and markers go through reach_line, which
 * closes and opens pictures in order until the right one is open, so events must come in time
 * order. A failed picture stops all later drawing, and finish, called last, reports it.
 */
#include "output/piano_roll_writer.hpp"

#include <algorithm>

#include "output/note_names.hpp"

namespace nuvor {

namespace {

using Layout = PianoRollLayout;

// draw_frame uses one index for this table and for Layout::BandRow, so the names must stand in the
// order of that enum's values.
constexpr std::string_view kRowNames[] = {"tempo", "key", "time", "bar"};

// Pitches count from C in groups of 12: 61 % 12 is 1, the black key just above C.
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

// Characters a link may hold as they are; every other byte is written as %XX.
bool plain_in_link(char c) {
  // The slash stays as it is, so a name with folders still works as a path.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

// The double quote is escaped too, so the result also fits inside a double-quoted attribute. An
// apostrophe passes unchanged, so a single-quoted attribute would not do.
void write_escaped(TextWriter& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out.write("&amp;");
        break;
      case '<':
        out.write("&lt;");
        break;
      case '>':
        out.write("&gt;");
        break;
      case '"':
        out.write("&quot;");
        break;
      default:
        out.put(c);
    }
  }
}

// h:mm:ss, or m:ss under an hour.
void write_clock(TextWriter& out, std::int64_t ms) {
  // Parts of a second are dropped. 3725000 ms is 3725 seconds: 1 hour, 3725 / 60 % 60 = 2 minutes
  // and 5 seconds, written 1:02:05; 65000 ms gives 1:05.
  const std::int64_t seconds = ms / 1000;
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = seconds / 60 % 60;
  if (hours > 0) {
    out.write_int(hours);
    out.put(':');
    if (minutes < 10) out.put('0');
  }
  out.write_int(minutes);
  out.put(':');
  if (seconds % 60 < 10) out.put('0');
  out.write_int(seconds % 60);
}

}  // namespace

PianoRollWriter::PianoRollWriter(RollPictures& pictures, std::int16_t whole_ticks,
                                 const PieceExtent& extent)
    : layout_(whole_ticks, extent,
              pictures.one_picture_only() ? Layout::kMaxLines : Layout::kLinesPerPicture),
      pictures_(pictures) {
  // The first picture opens before any event arrives, so a piece without events still gets its
  // frame.
  open_picture(0);
}

void PianoRollWriter::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                           std::int16_t velocity, bool sharp_names) {
  sharp_names_ = sharp_names;
  // A note that fails this test draws nothing but still takes its step below, so later events keep
  // their place in time. The range test also guards the index into sounding_.
  if (note >= 0 && note <= 127 && gate > 0 && velocity > 0) {
    Sounding& slot = sounding_[static_cast<std::size_t>(note)];
    if (slot.active) {
      // The earlier note of this pitch ends where this one starts; one that
      // started at this very instant would last no time and is dropped.
      if (slot.start < now_ && reach_line(layout_.line_of(now_))) {
        slot.end = std::min(slot.end, now_);
        draw_note(note, slot, slot.end);
      }
    }
    // The note is only stored here, since a later note of this pitch may still shorten it.
    // Velocity is capped at 127 so that the opacity in draw_note does not pass 1.
    slot = Sounding{now_,        now_ + gate, std::min<std::int16_t>(velocity, 127),
                    sharp_names, false,       true};
  }
  advance(step);
}

void PianoRollWriter::advance(std::int16_t step) {
  // Time never runs backwards, which the one-way change of pictures relies on. Notes with a step
  // of 0 start at the same instant.
  if (step <= 0) return;
  now_ += step;
  // Once time is past a picture's end, the next one opens: its head then
  // names the bar and the time where it starts.
  const int line = layout_.line_of(now_ - 1);
  // The line was taken from now_ - 1, the last tick passed, so a step that ends exactly at a
  // picture's end leaves that picture open. A negative line means time is beyond the roll.
  if (line >= 0 && layout_.picture_of_line(line) > picture_) reach_line(line);
  name_lines_before(now_);
}

void PianoRollWriter::bar(std::int16_t number, std::int16_t) {
  // Stored before reach_line, which may open a new picture whose head prints this number. A bar
  // exactly at a picture's end is thus the bar the next picture starts from.
  bar_number_ = number;
  const int line = layout_.line_of(now_);
  if (!reach_line(line)) return;
  const std::int64_t x = layout_.x_hundredths(now_, line);
  out_->write("<line class=\"barline\" x1=\"");
  write_hundredths(x);
  out_->write("\" x2=\"");
  write_hundredths(x);
  out_->write("\" y1=\"");
  out_->write_int(layout_.line_top(line) + Layout::kBandRow * Layout::kBarRow);
  out_->write("\" y2=\"");
  out_->write_int(layout_.roll_bottom(line));
  out_->write("\"/>\n<text class=\"barnum\" x=\"");
  write_hundredths(x + 200);
  out_->write("\" y=\"");
  out_->write_int(layout_.band_baseline(line, Layout::kBarRow));
  out_->write("\">");
  out_->write_int(number);
  out_->write("</text>\n");
}

void PianoRollWriter::key_signature(std::int16_t count, bool sharps) {
  // Set even when the marker itself falls beyond the roll, because name_rows spells every line not
  // yet named by it.
  sharp_names_ = sharps;
  if (!begin_marker(Layout::kKeyRow)) return;
  if (count == 0) {
    out_->write(sharps ? "no sharps" : "no flats");
  } else {
    out_->write_int(count);
    out_->write(sharps ? " sharp" : " flat");
    if (count != 1) out_->put('s');
  }
  out_->write("</text>\n");
}

void PianoRollWriter::time_signature(std::int16_t numerator, std::int16_t denominator) {
  if (!begin_marker(Layout::kTimeRow)) return;
  out_->write_int(numerator);
  out_->put('/');
  out_->write_int(denominator);
  out_->write("</text>\n");
}

void PianoRollWriter::tempo(std::int16_t tempo) {
  // The MIDI file keeps the tempo before one below 4; so does the roll.
  if (tempo < 4) return;
  // The time up to now must be worked out while tempo_ and tempo_from_ still hold the old tempo.
  // With 192 ticks to a whole note, one whole at 120 takes 2000 ms; if the tempo then drops to 60,
  // the next whole adds 4000 to that 2000.
  ms_at_tempo_ = ms_at(now_);
  tempo_from_ = now_;
  tempo_ = tempo;
  if (!begin_marker(Layout::kTempoRow)) return;
  // A quarter note sign, then the quarter notes per minute.
  out_->write("&#9833;=");
  out_->write_int(tempo);
  out_->write("</text>\n");
}

bool PianoRollWriter::finish() {
  // Opens the pictures that no event reached, so that the parts counted and linked in the heads
  // get written.
  reach_line(layout_.lines() - 1);
  if (out_ != nullptr) {
    for (int pitch = 0; pitch < 128; ++pitch) {
      Sounding& slot = sounding_[static_cast<std::size_t>(pitch)];
      if (slot.active) draw_note(pitch, slot, slot.end);
      // Freed at once, or close_picture below would draw the same note a second time.
      slot.active = false;
    }
    close_picture();
  }
  return !failed_;
}

// Makes the picture that holds `line` the open one, passing through each picture between, even
// those without events. It cannot go back: a line of an earlier picture gives false, as do a
// negative line and a failed picture. Callers may use out_ only after true.
bool PianoRollWriter::reach_line(int line) {
  if (line < 0) return false;
  const int picture = layout_.picture_of_line(line);
  while (out_ != nullptr && picture_ < picture) {
    close_picture();
    open_picture(picture_ + 1);
  }
  return out_ != nullptr && picture_ == picture;
}

void PianoRollWriter::open_picture(int picture) {
  picture_ = picture;
  named_ = layout_.first_line(picture);
  // Pictures count from 0 here but from 1 in calls to pictures_. After one failure no further
  // picture is asked for, and the null out_ ends the loop in reach_line.
  out_ = failed_ ? nullptr : pictures_.open_picture(picture + 1);
  if (out_ == nullptr) {
    failed_ = true;
    return;
  }
  const int width = layout_.width();
  const int height = layout_.height(picture);
  out_->write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  out_->write(kPianoRollMark);
  out_->put('\n');
  out_->write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
  out_->write_int(width);
  out_->write("\" height=\"");
  out_->write_int(height);
  out_->write("\" viewBox=\"0 0 ");
  out_->write_int(width);
  out_->put(' ');
  out_->write_int(height);
  out_->write("\" font-family=\"sans-serif\" font-size=\"11px\">\n");
  out_->write(
      "<style>\n"
      ".roll{fill:#fbfbfb;stroke:#888;stroke-width:0.5}\n"
      ".black{fill:#ececec}\n"
      ".octave{stroke:#c8c8c8;stroke-width:0.5}\n"
      "text{font-size:11px}\n"
      ".axis{fill:#444;text-anchor:end}\n"
      ".label{fill:#888;text-anchor:end}\n"
      ".barline{stroke:#666;stroke-width:0.75}\n"
      ".barnum{fill:#333}\n"
      ".marker{fill:#8a3b12}\n"
      ".part{fill:#222}\n"
      ".part a{fill:#1f5aa6;text-decoration:underline}\n"
      ".note,.note-cont{fill:#1f5aa6;stroke:#0d2c55;stroke-width:0.5}\n"
      "</style>\n");
  out_->write("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
  if (layout_.has_head()) write_head();
  // SVG paints later elements over earlier ones, so the frames must be written before the bar
  // lines, markers and notes that lie on them.
  for (int line = layout_.first_line(picture); line < layout_.end_line(picture); ++line) {
    draw_frame(line);
  }
  if (picture == 0) {
    // Bar 1 starts the piece.
    out_->write("<text class=\"barnum\" x=\"");
    out_->write_int(Layout::kLeft + 2);
    out_->write("\" y=\"");
    out_->write_int(layout_.band_baseline(0, Layout::kBarRow));
    out_->write("\">1</text>\n");
  }
}

void PianoRollWriter::close_picture() {
  // Notes that sound on into the next picture end here and go on there.
  const std::int64_t end = layout_.line_start(layout_.end_line(picture_));
  for (int pitch = 0; pitch < 128; ++pitch) {
    Sounding& slot = sounding_[static_cast<std::size_t>(pitch)];
    // A note can start exactly at the picture's end, because note() may store it without opening
    // the next one. It keeps its slot and is drawn later.
    if (!slot.active || slot.start >= end) continue;
    draw_note(pitch, slot, end);
    // If the picture ends at tick 3072, a note from 3000 to 3200 is drawn up to 3072 here, and its
    // slot then runs from 3072 to 3200. The continued flag keeps the rest from being drawn as a
    // new note.
    if (slot.end > end) {
      slot.start = end;
      slot.continued = true;
    } else {
      slot.active = false;
    }
  }
  // Lines that time has not passed yet still lack their pitch names, and this is the last chance
  // to write them.
  name_lines_before(end);
  if (layout_.has_foot(picture_)) write_foot();
  out_->write("</svg>\n");
  if (!pictures_.close_picture(picture_ + 1)) failed_ = true;
  out_ = nullptr;
}

// Which part of the piece the picture shows, with links to its neighbours.
void PianoRollWriter::write_head() {
  const int first = layout_.first_line(picture_);
  out_->write("<text class=\"part\" x=\"");
  out_->write_int(Layout::kLeft);
  out_->write("\" y=\"");
  out_->write_int(Layout::kHeadRow - 8);
  out_->write("\">Part ");
  out_->write_int(picture_ + 1);
  out_->write(" of ");
  out_->write_int(layout_.pictures());
  out_->write(": lines ");
  out_->write_int(first + 1);
  out_->write(" to ");
  out_->write_int(layout_.end_line(picture_));
  out_->write(" of ");
  out_->write_int(layout_.lines());
  out_->write(", from bar ");
  out_->write_int(bar_number_);
  out_->write(" at ");
  write_clock(*out_, ms_at(layout_.line_start(first)));
  if (picture_ > 0) {
    out_->write(". Before it: ");
    write_link(picture_ - 1);
  }
  if (picture_ + 1 < layout_.pictures()) {
    out_->write(". Next: ");
    write_link(picture_ + 1);
  }
  out_->write("</text>\n");
}

void PianoRollWriter::write_foot() {
  out_->write("<text class=\"part\" x=\"");
  out_->write_int(Layout::kLeft);
  out_->write("\" y=\"");
  out_->write_int(layout_.height(picture_) - 8);
  out_->write("\">");
  // With no picture to follow, a foot means that the piece is longer than the whole roll, so it
  // tells how much is shown.
  if (picture_ + 1 < layout_.pictures()) {
    out_->write("The piece goes on in ");
    write_link(picture_ + 1);
  } else {
    out_->write("The piece goes on; the roll shows its first ");
    out_->write_int(std::int64_t{Layout::kMaxLines} * Layout::kWholesPerLine);
    out_->write(" whole notes.");
  }
  out_->write("</text>\n");
}

void PianoRollWriter::write_link(int picture) {
  const std::string name = pictures_.picture_name(picture + 1);
  out_->write("<a href=\"");
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : name) {
    if (plain_in_link(c)) {
      out_->put(c);
    } else {
      // A char may be signed, and a negative value would index outside kHex. A space, byte 0x20,
      // becomes %20.
      const auto byte = static_cast<unsigned char>(c);
      out_->put('%');
      out_->put(kHex[byte >> 4]);
      out_->put(kHex[byte & 15]);
    }
  }
  out_->write("\">");
  write_escaped(*out_, name);
  out_->write("</a>");
}

void PianoRollWriter::draw_frame(int line) {
  for (int row = 0; row < 4; ++row) {
    out_->write("<text class=\"label\" x=\"");
    out_->write_int(Layout::kLeft - 4);
    out_->write("\" y=\"");
    out_->write_int(layout_.band_baseline(line, static_cast<Layout::BandRow>(row)));
    out_->write("\">");
    out_->write(kRowNames[row]);
    out_->write("</text>\n");
  }
  out_->write("<rect class=\"roll\" x=\"");
  out_->write_int(Layout::kLeft);
  out_->write("\" y=\"");
  out_->write_int(layout_.pitch_top(line, layout_.highest()));
  out_->write("\" width=\"");
  out_->write_int(layout_.line_width());
  out_->write("\" height=\"");
  out_->write_int(layout_.rows() * Layout::kRowHeight);
  out_->write("\"/>\n");
  for (int pitch = layout_.highest(); pitch >= layout_.lowest(); --pitch) {
    const int y = layout_.pitch_top(line, pitch);
    if (is_black_key(pitch)) {
      out_->write("<rect class=\"black\" x=\"");
      out_->write_int(Layout::kLeft);
      out_->write("\" y=\"");
      out_->write_int(y);
      out_->write("\" width=\"");
      out_->write_int(layout_.line_width());
      out_->write("\" height=\"");
      out_->write_int(Layout::kRowHeight);
      out_->write("\"/>\n");
    }
    if (pitch % 12 == 0) {
      // The line under each C marks the octaves.
      out_->write("<line class=\"octave\" x1=\"");
      out_->write_int(Layout::kLeft);
      out_->write("\" x2=\"");
      out_->write_int(Layout::kLeft + layout_.line_width());
      out_->write("\" y1=\"");
      // Higher pitches lie further up, so the lower edge of the C row is the border between C and
      // the B below it.
      out_->write_int(y + Layout::kRowHeight);
      out_->write("\" y2=\"");
      out_->write_int(y + Layout::kRowHeight);
      out_->write("\"/>\n");
    }
  }
}

// The names of a line's rows, in the spelling in force now.
void PianoRollWriter::name_rows(int line) {
  // Kept apart from draw_frame because the spelling may change between the opening of a picture
  // and the time its later lines begin.
  const auto& names = sharp_names_ ? kSharpNames : kFlatNames;
  for (int pitch = layout_.highest(); pitch >= layout_.lowest(); --pitch) {
    out_->write("<text class=\"axis\" x=\"");
    out_->write_int(Layout::kLeft - 4);
    out_->write("\" y=\"");
    out_->write_int(layout_.pitch_top(line, pitch) + Layout::kRowHeight - 2);
    out_->write("\">");
    out_->write(names[static_cast<std::size_t>(pitch % 12)]);
    out_->write_int(pitch / 12 - 1);
    out_->write("</text>\n");
  }
}

// A line that starts exactly at t is left unnamed, so a key signature at its first tick can still
// set its spelling. named_ moves on with each line, so none is named twice.
void PianoRollWriter::name_lines_before(std::int64_t t) {
  if (out_ == nullptr) return;
  const int end = layout_.end_line(picture_);
  while (named_ < end && layout_.line_start(named_) < t) name_rows(named_++);
}

// One rectangle per line the note touches.
void PianoRollWriter::draw_note(int pitch, const Sounding& note, std::int64_t until) {
  const int end_line = layout_.end_line(picture_);
  const std::int64_t span = layout_.line_ticks();
  const std::int64_t to_time = std::min(note.end, until);
  std::int64_t from = note.start;
  bool first = !note.continued;
  while (from < to_time) {
    // A piece of a note starts inside a line, never at the end of the last.
    const std::int64_t line = from / span;
    // The rest of the note lies past this picture; close_picture carries it over where another
    // picture follows.
    if (line >= end_line) return;
    const int at = static_cast<int>(line);
    const std::int64_t to = std::min(to_time, (line + 1) * span);
    // Louder notes are darker: opacity from 0.25 at velocity 1 to 1 at 127.
    const int opacity = 25 + 75 * note.velocity / 127;
    // Only the first piece has the class "note", so counting that class counts notes and not
    // pieces.
    out_->write(first ? "<rect class=\"note\" x=\"" : "<rect class=\"note-cont\" x=\"");
    write_hundredths(layout_.x_hundredths(from, at));
    out_->write("\" y=\"");
    out_->write_int(layout_.pitch_top(at, pitch));
    // Half a unit down, with a height one less than the row's, leaves a thin gap between notes on
    // neighbouring rows.
    out_->write(".5\" width=\"");
    // At least half a unit wide, so that a very short note stays visible.
    write_hundredths(std::max<std::int64_t>(layout_.width_hundredths(to - from), 50));
    out_->write("\" height=\"");
    out_->write_int(Layout::kRowHeight - 1);
    out_->write("\" fill-opacity=\"");
    write_hundredths(opacity);
    out_->write("\"><title>");
    out_->write(
        (note.sharp_names ? kSharpNames : kFlatNames)[static_cast<std::size_t>(pitch % 12)]);
    out_->write_int(pitch / 12 - 1);
    out_->write(" velocity ");
    out_->write_int(note.velocity);
    out_->write("</title></rect>\n");
    first = false;
    from = to;
  }
}

// Opens the text of a marker at the present time; false beyond the roll.
bool PianoRollWriter::begin_marker(Layout::BandRow row) {
  const int line = layout_.line_of(now_);
  if (!reach_line(line)) return false;
  out_->write("<text class=\"marker\" x=\"");
  write_hundredths(layout_.x_hundredths(now_, line) + 200);
  out_->write("\" y=\"");
  out_->write_int(layout_.band_baseline(line, row));
  out_->write("\">");
  return true;
}

// Only valid for times from the last tempo change on. It multiplies before it divides to keep
// precision: at 192 ticks to a whole and tempo 120, 96 ticks give 96 * 240000 / 23040 = 1000 ms.
std::int64_t PianoRollWriter::ms_at(std::int64_t t) const {
  // A whole note is four quarter notes: 240000 ms per whole at a tempo of 1.
  return ms_at_tempo_ + (t - tempo_from_) * 240000 / (std::int64_t{layout_.whole_ticks()} * tempo_);
}

// Writes without trailing zeros: 1200 is 12, 1250 is 12.5 and 1205 is 12.05. The sign is written
// by hand because -50 / 100 is 0 and would lose it.
void PianoRollWriter::write_hundredths(std::int64_t value) {
  if (value < 0) {
    out_->put('-');
    value = -value;
  }
  out_->write_int(value / 100);
  const int fraction = static_cast<int>(value % 100);
  if (fraction == 0) return;
  out_->put('.');
  out_->put(static_cast<char>('0' + fraction / 10));
  if (fraction % 10 != 0) out_->put(static_cast<char>('0' + fraction % 10));
}

}  // namespace nuvor
