#include "formats/roll/piano_roll_writer.hpp"

#include <algorithm>

#include "core/general_midi.hpp"
#include "core/note_names.hpp"
#include "formats/roll/markup_cursor.hpp"
#include "formats/roll/markup_text.hpp"

namespace nuvor {

namespace {

using Layout = PianoRollLayout;

constexpr std::string_view kRowNames[] = {"tempo", "key", "time", "bar"};

// Sixteen colours that stay apart from each other and from the grey rows;
// the first is one source's blue.
constexpr std::string_view kPartColours[] = {
    "#1f5aa6", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#17becf", "#e377c2", "#8c564b",
    "#808000", "#000075", "#f032e6", "#469990", "#800000", "#b8860b", "#5f5f5f", "#00c853"};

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

// A drum without a General MIDI name is named by its note number.
void write_drum_name(MarkupCursor& out, int note) {
  const std::string_view name = general_midi_drum(note);
  if (name.empty()) {
    out << "drum " << note;
  } else {
    out << name;
  }
}

// h:mm:ss, or m:ss under an hour.
void write_clock(MarkupCursor& out, std::int64_t ms) {
  const std::int64_t seconds = ms / 1000;
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = seconds / 60 % 60;
  if (hours > 0) {
    out << hours << ':';
    if (minutes < 10) out << '0';
  }
  out << minutes << ':';
  if (seconds % 60 < 10) out << '0';
  out << seconds % 60;
}

}  // namespace

std::string_view roll_part_colour(std::size_t index) {
  return kPartColours[index % std::size(kPartColours)];
}

PianoRollWriter::PianoRollWriter(RollPictures& pictures, std::int16_t whole_ticks,
                                 const PieceExtent& extent, std::span<const RollPart> parts,
                                 const EventPlace* places)
    : first_bar_(extent.first_bar()),
      layout_(whole_ticks, extent,
              pictures.one_picture_only() ? Layout::kMaxLines : Layout::kLinesPerPicture,
              static_cast<int>(parts.size())),
      pictures_(pictures),
      places_(places),
      parts_(parts) {
  open_picture(0);
}

void PianoRollWriter::begin_part(std::size_t part, int picture) {
  part_ = static_cast<int>(part);
  window_ = picture;
  band_ = part == 0;
  drums_ = part < parts_.size() && parts_[part].drums;
  transpose_ = part < parts_.size() ? parts_[part].transpose : 0;
  if (part_places_.size() < parts_.size()) part_places_.resize(parts_.size());
  // Each part plays from the start of the piece, and then goes on from
  // where its last turn ended.
  const bool from_the_start = picture == 0 || part >= part_places_.size();
  const PartPlace place = from_the_start ? PartPlace{} : part_places_[part];
  sharp_names_ = place.sharp_names;
  // A section starts with its own first bar.
  bar_number_ = from_the_start ? first_bar_ : place.bar_number;
  now_ = place.now;
  tempo_ = place.tempo;
  tempo_from_ = place.tempo_from;
  ms_at_tempo_ = place.ms_at_tempo;
  sounding_ = place.sounding;
  // Where the first part's last turn took its time into this picture, the
  // picture opens now, as it would have then.
  if (band_ && now_ > 0) {
    const int line = layout_.line_of(now_ - 1);
    if (line >= 0 && layout_.picture_of_line(line) > picture_) reach_line(line);
    name_lines_before(now_);
  }
}

bool PianoRollWriter::part_goes_on() const {
  return window_ + 1 >= layout_.pictures() || now_ < layout_.line_start(layout_.end_line(window_));
}

void PianoRollWriter::end_part() {
  // A first part shorter than the others still opens its picture.
  if (band_) reach_line(layout_.first_line(window_));
  if (window_open()) {
    // The notes still sounding are drawn up to the picture's end here; the
    // part's next turn draws the rest of them.
    for (int pitch = 0; pitch < 128; ++pitch) {
      const Sounding& slot = sounding_[static_cast<std::size_t>(pitch)];
      if (slot.active) draw_note(pitch, slot, slot.end);
    }
    if (band_) name_lines_before(layout_.line_start(layout_.end_line(window_)));
  }
  if (static_cast<std::size_t>(part_) < part_places_.size()) {
    part_places_[static_cast<std::size_t>(part_)] = {sharp_names_, bar_number_,  now_,     tempo_,
                                                     tempo_from_,  ms_at_tempo_, sounding_};
  }
}

void PianoRollWriter::note(std::int16_t written, std::int16_t step, std::int16_t gate,
                           std::int16_t velocity, bool sharp_names) {
  if (band_) sharp_names_ = sharp_names;
  const int note = written + transpose_;
  if (drums_) {
    if (note >= 0 && note <= 127 && gate > 0 && velocity > 0 && reach_line(layout_.line_of(now_))) {
      draw_drum(note, std::min<std::int16_t>(velocity, 127));
    }
  } else if (note >= 0 && note <= 127 && gate > 0 && velocity > 0) {
    Sounding& slot = sounding_[static_cast<std::size_t>(note)];
    if (slot.active) {
      // The earlier note of this pitch ends where this one starts; one that
      // started at this very instant would last no time and is dropped.
      const bool drawable = window_ >= 0 ? window_open() : reach_line(layout_.line_of(now_));
      if (slot.start < now_ && drawable) {
        slot.end = std::min(slot.end, now_);
        draw_note(note, slot, slot.end);
      }
    }
    slot = Sounding{now_,        now_ + gate, std::min<std::int16_t>(velocity, 127),
                    sharp_names, false,       true,
                    ms_at(now_), {}};
    if (places_ != nullptr) slot.place = *places_;
  }
  advance(step);
}

void PianoRollWriter::advance(std::int16_t step) {
  if (step <= 0) return;
  now_ += step;
  // Once time is past a picture's end, the next one opens: its head then
  // names the bar and the time where it starts.
  const int line = layout_.line_of(now_ - 1);
  if (band_ && line >= 0 && layout_.picture_of_line(line) > picture_) reach_line(line);
  if (band_) name_lines_before(now_);
}

void PianoRollWriter::bar(std::int16_t number, std::int16_t) {
  bar_number_ = number;
  if (!band_) return;
  const int line = layout_.line_of(now_);
  if (!reach_line(line)) return;
  const std::int64_t x = layout_.x_hundredths(now_, line);
  MarkupCursor m(*out_);
  m << "<line class=\"barline\" x1=\"";
  m.hundredths(x);
  m << "\" x2=\"";
  m.hundredths(x);
  m << "\" y1=\"" << layout_.line_top(line) + Layout::kBandRow * Layout::kBarRow << "\" y2=\""
    << layout_.roll_bottom(line) << "\"/>";
  m.end_line();
  m << "<text class=\"barnum\" x=\"";
  m.hundredths(x + 200);
  m << "\" y=\"" << layout_.band_baseline(line, Layout::kBarRow) << "\">" << number << "</text>";
  m.end_line();
}

void PianoRollWriter::key_signature(std::int16_t count, bool sharps) {
  if (!band_) return;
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
  if (!band_) return;
  if (!begin_marker(Layout::kTimeRow)) return;
  out_->write_int(numerator);
  out_->put('/');
  out_->write_int(denominator);
  out_->write("</text>\n");
}

void PianoRollWriter::tempo(std::int16_t tempo) {
  // The MIDI file keeps the tempo before one below 4; so does the roll.
  if (tempo < 4 || !band_) return;
  ms_at_tempo_ = ms_at(now_);
  tempo_from_ = now_;
  tempo_ = tempo;
  if (!reach_line(layout_.line_of(now_))) return;
  // The roll's clock, for a page that follows the music over it.
  out_->write("<g class=\"tempo\" data-tick=\"");
  out_->write_int(now_);
  out_->write("\" data-ms=\"");
  out_->write_int(ms_at_tempo_);
  out_->write("\" data-tempo=\"");
  out_->write_int(tempo);
  out_->write("\"/>\n");
  begin_marker(Layout::kTempoRow);
  // A quarter note sign, then the quarter notes per minute.
  out_->write("&#9833;=");
  out_->write_int(tempo);
  out_->write("</text>\n");
}

bool PianoRollWriter::finish() {
  if (window_ < 0) reach_line(layout_.lines() - 1);
  if (out_ != nullptr) {
    // (A piece's parts have drawn theirs at the end of their turns.)
    for (int pitch = 0; pitch < 128 && window_ < 0; ++pitch) {
      Sounding& slot = sounding_[static_cast<std::size_t>(pitch)];
      if (slot.active) draw_note(pitch, slot, slot.end);
      slot.active = false;
    }
    close_picture();
  }
  return !failed_;
}

bool PianoRollWriter::reach_line(int line) {
  if (line < 0) return false;
  const int picture = layout_.picture_of_line(line);
  if (window_ >= 0) {
    // Only the first part opens pictures, and none beyond its own.
    if (band_ && picture >= window_) reach_line_in_turn(window_);
    return picture == window_ && window_open();
  }
  return reach_line_in_turn(picture);
}

bool PianoRollWriter::reach_line_in_turn(int picture) {
  while (out_ != nullptr && picture_ < picture) {
    close_picture();
    open_picture(picture_ + 1);
  }
  return out_ != nullptr && picture_ == picture;
}

void PianoRollWriter::open_picture(int picture) {
  picture_ = picture;
  named_ = layout_.first_line(picture);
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
  out_->write("\" font-family=\"sans-serif\" font-size=\"11px\" data-whole-ticks=\"");
  out_->write_int(layout_.whole_ticks());
  out_->write("\" data-line-ticks=\"");
  out_->write_int(layout_.line_ticks());
  out_->write("\">\n");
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
      ".drums{fill:#f4f1ea}\n"
      ".drum{stroke:#222;stroke-width:0.5}\n"
      ".legend{fill:#222}\n");
  for (std::size_t part = 0; part < parts_.size(); ++part) {
    out_->write(".p");
    out_->write_int(static_cast<std::int64_t>(part) + 1);
    out_->write("{fill:");
    const int colour = parts_[part].colour;
    out_->write(roll_part_colour(colour < 0 ? part : static_cast<std::size_t>(colour)));
    out_->write("}\n");
  }
  write_voice_styles();
  out_->write("</style>\n");
  out_->write("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
  if (layout_.has_head()) write_head();
  write_legend();
  for (int line = layout_.first_line(picture); line < layout_.end_line(picture); ++line) {
    draw_frame(line);
  }
  if (picture == 0) {
    // Bar 1 starts the piece; a section starts with its own first bar.
    out_->write("<text class=\"barnum\" x=\"");
    out_->write_int(layout_.left() + 2);
    out_->write("\" y=\"");
    out_->write_int(layout_.band_baseline(0, Layout::kBarRow));
    out_->write("\">");
    out_->write_int(first_bar_);
    out_->write("</text>\n");
  }
}

void PianoRollWriter::close_picture() {
  // Notes that sound on into the next picture end here and go on there
  // (a part drawn picture by picture draws its own there).
  const std::int64_t end = layout_.line_start(layout_.end_line(picture_));
  for (int pitch = 0; pitch < 128 && window_ < 0; ++pitch) {
    Sounding& slot = sounding_[static_cast<std::size_t>(pitch)];
    if (!slot.active || slot.start >= end) continue;
    draw_note(pitch, slot, end);
    if (slot.end > end) {
      slot.start = end;
      slot.continued = true;
    } else {
      slot.active = false;
    }
  }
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
  out_->write_int(layout_.left());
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
  {
    MarkupCursor m(*out_);
    m << " at ";
    write_clock(m, ms_at(layout_.line_start(first)));
  }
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
  out_->write_int(layout_.left());
  out_->write("\" y=\"");
  out_->write_int(layout_.height(picture_) - 8);
  out_->write("\">");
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
  write_link_target(*out_, name);
  out_->write("\">");
  write_markup_text(*out_, name);
  out_->write("</a>");
}

void PianoRollWriter::draw_frame(int line) {
  MarkupCursor m(*out_);
  for (int row = 0; row < 4; ++row) {
    m << "<text class=\"label\" x=\"" << layout_.left() - 4 << "\" y=\""
      << layout_.band_baseline(line, static_cast<Layout::BandRow>(row)) << "\">" << kRowNames[row]
      << "</text>";
    m.end_line();
  }
  m << "<rect class=\"roll\" x=\"" << layout_.left() << "\" y=\""
    << layout_.pitch_top(line, layout_.highest()) << "\" width=\"" << layout_.line_width()
    << "\" height=\"" << layout_.rows() * Layout::kRowHeight << "\"/>";
  m.end_line();
  draw_drum_rows(m, line);
  for (int pitch = layout_.highest(); pitch >= layout_.lowest(); --pitch) {
    const int y = layout_.pitch_top(line, pitch);
    if (is_black_key(pitch)) {
      m << "<rect class=\"black\" x=\"" << layout_.left() << "\" y=\"" << y << "\" width=\""
        << layout_.line_width() << "\" height=\"" << Layout::kRowHeight + 0 << "\"/>";
      m.end_line();
    }
    if (pitch % 12 == 0) {
      // The line under each C marks the octaves.
      m << "<line class=\"octave\" x1=\"" << layout_.left() << "\" x2=\""
        << layout_.left() + layout_.line_width() << "\" y1=\"" << y + Layout::kRowHeight
        << "\" y2=\"" << y + Layout::kRowHeight << "\"/>";
      m.end_line();
    }
  }
}

// The names of a line's rows, in the spelling in force now.
void PianoRollWriter::name_rows(int line) {
  const auto& names = sharp_names_ ? kSharpNames : kFlatNames;
  MarkupCursor m(*out_);
  for (int pitch = layout_.highest(); pitch >= layout_.lowest(); --pitch) {
    m << "<text class=\"axis\" x=\"" << layout_.left() - 4 << "\" y=\""
      << layout_.pitch_top(line, pitch) + Layout::kRowHeight - 2 << "\">"
      << names[static_cast<std::size_t>(pitch % 12)] << pitch / 12 - 1 << "</text>";
    m.end_line();
  }
  for (int note = 127; note >= 0; --note) {
    if (layout_.drum_row(note) < 0) continue;
    m << "<text class=\"axis drum-name\" x=\"" << layout_.left() - 4 << "\" y=\""
      << layout_.drum_top(line, note) + Layout::kRowHeight - 2 << "\">";
    write_drum_name(m, note);
    m << "</text>";
    m.end_line();
  }
}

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
  // A part drawn into one picture of several may start before it.
  const std::int64_t picture_start = layout_.line_start(layout_.first_line(picture_));
  std::int64_t from = std::max(note.start, picture_start);
  bool first = !note.continued && from == note.start;
  while (from < to_time) {
    // A piece of a note starts inside a line, never at the end of the last.
    const std::int64_t line = from / span;
    if (line >= end_line) return;
    const int at = static_cast<int>(line);
    const std::int64_t to = std::min(to_time, (line + 1) * span);
    // Louder notes are darker: opacity from 0.25 at velocity 1 to 1 at 127.
    const int opacity = 25 + 75 * note.velocity / 127;
    MarkupCursor m(*out_);
    m << "<rect class=\"";
    write_shape_class(m, first ? "note" : "note-cont");
    m << "\" x=\"";
    m.hundredths(layout_.x_hundredths(from, at));
    m << "\" y=\"" << layout_.pitch_top(at, pitch) << ".5\" width=\"";
    m.hundredths(std::max<std::int64_t>(layout_.width_hundredths(to - from), 50));
    m << "\" height=\"" << Layout::kRowHeight - 1 << "\" fill-opacity=\"";
    m.hundredths(opacity);
    m << '"';
    write_note_data(m, pitch, note);
    m << "><title>";
    write_note_title(m, pitch, note);
    m << "</title></rect>";
    m.end_line();
    first = false;
    from = to;
  }
}

// "F#4 velocity 84 at 0:01.154, line 7 column 4 (length: line 6 column 12)":
// the length's place only where it differs from the element's.
void PianoRollWriter::write_note_title(MarkupCursor& m, int pitch, const Sounding& note) {
  m << (note.sharp_names ? kSharpNames : kFlatNames)[static_cast<std::size_t>(pitch % 12)]
    << pitch / 12 - 1 << " velocity " << note.velocity << " at ";
  write_clock(m, note.start_ms);
  const auto thousandths = static_cast<int>(note.start_ms % 1000);
  m << '.' << static_cast<char>('0' + thousandths / 100)
    << static_cast<char>('0' + thousandths / 10 % 10) << static_cast<char>('0' + thousandths % 10);
  const EventPlace& at = note.place;
  if (!at.element.known()) return;
  m << ", line " << std::int64_t{at.element.line} << " column " << std::int64_t{at.element.column};
  if (at.length.known() && at.length != at.element) {
    m << " (length: line " << std::int64_t{at.length.line} << " column "
      << std::int64_t{at.length.column} << ')';
  }
}

void PianoRollWriter::write_note_data(MarkupCursor& m, int pitch, const Sounding& note) {
  m << " data-note=\"" << pitch << "\" data-velocity=\"" << note.velocity << "\" data-tick=\""
    << note.start << "\" data-end=\"" << note.end << '"';
  const EventPlace& at = note.place;
  if (!at.element.known()) return;
  m << " data-line=\"" << std::int64_t{at.element.line} << "\" data-column=\""
    << std::int64_t{at.element.column} << '"';
  if (at.length.known() && at.length != at.element) {
    m << " data-length-line=\"" << std::int64_t{at.length.line} << "\" data-length-column=\""
      << std::int64_t{at.length.column} << '"';
  }
}

// A drum sounds as long as it likes: a mark where it is struck.
void PianoRollWriter::draw_drum(int note, std::int16_t velocity) {
  const int line = layout_.line_of(now_);
  if (layout_.drum_row(note) < 0) return;
  MarkupCursor m(*out_);
  m << "<circle class=\"";
  write_shape_class(m, "drum");
  m << "\" cx=\"";
  m.hundredths(layout_.x_hundredths(now_, line) + 400);
  m << "\" cy=\"" << layout_.drum_top(line, note) + Layout::kRowHeight / 2
    << "\" r=\"4\" fill-opacity=\"";
  m.hundredths(25 + 75 * velocity / 127);
  m << "\"><title>";
  write_drum_name(m, note);
  m << " velocity " << velocity << "</title></circle>";
  m.end_line();
}

void PianoRollWriter::write_shape_class(MarkupCursor& m, std::string_view base) {
  m << base;
  if (part_ < 0) return;
  m << " p" << part_ + 1;
  const int voice = parts_[static_cast<std::size_t>(part_)].voice;
  if (voice > 1) m << " v" << voice;
}

// The outlines that tell the voices of a part apart, where a part has more than one.
void PianoRollWriter::write_voice_styles() {
  bool voices = false;
  for (const RollPart& part : parts_) voices = voices || part.voice > 1;
  if (!voices) return;
  out_->write(
      ".v2{stroke:#000;stroke-width:1.5}\n"
      ".v3{stroke:#000;stroke-width:1.5;stroke-dasharray:3 2}\n"
      ".v4{stroke:#000;stroke-width:1.5;stroke-dasharray:1 1.5}\n");
}

std::string_view roll_voice_outline(int voice) {
  switch (voice) {
    case 2:
      return "outlined";
    case 3:
      return "dashed outline";
    case 4:
      return "dotted outline";
    default:
      return "";
  }
}

// Each part's colour, name and instrument, in the order of the parts.
void PianoRollWriter::write_legend() {
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const int entry = static_cast<int>(i);
    const int x = layout_.legend_x(entry);
    const int baseline = layout_.legend_baseline(entry);
    out_->write("<rect class=\"swatch p");
    out_->write_int(entry + 1);
    if (parts_[i].voice > 1) {
      out_->write(" v");
      out_->write_int(parts_[i].voice);
    }
    out_->write("\" x=\"");
    out_->write_int(x);
    out_->write("\" y=\"");
    out_->write_int(baseline - 10);
    out_->write("\" width=\"10\" height=\"10\"/>\n<text class=\"legend\" x=\"");
    out_->write_int(x + 14);
    out_->write("\" y=\"");
    out_->write_int(baseline);
    out_->write("\">");
    write_markup_text(*out_, parts_[i].name);
    out_->write(" (");
    write_markup_text(*out_, parts_[i].instrument);
    out_->put(')');
    if (parts_[i].voice > 1) {
      out_->write(", ");
      out_->write(roll_voice_outline(parts_[i].voice));
    }
    out_->write("</text>\n");
  }
}

void PianoRollWriter::draw_drum_rows(MarkupCursor& m, int line) {
  if (layout_.drum_rows() == 0) return;
  m << "<rect class=\"drums\" x=\"" << layout_.left() << "\" y=\""
    << layout_.roll_bottom(line) - layout_.drum_rows() * Layout::kRowHeight << "\" width=\""
    << layout_.line_width() << "\" height=\"" << layout_.drum_rows() * Layout::kRowHeight << "\"/>";
  m.end_line();
}

// Opens the text of a marker at the present time; false beyond the roll.
bool PianoRollWriter::begin_marker(Layout::BandRow row) {
  const int line = layout_.line_of(now_);
  if (!reach_line(line)) return false;
  MarkupCursor m(*out_);
  m << "<text class=\"marker\" x=\"";
  m.hundredths(layout_.x_hundredths(now_, line) + 200);
  m << "\" y=\"" << layout_.band_baseline(line, row) << "\">";
  return true;
}

std::int64_t PianoRollWriter::ms_at(std::int64_t t) const {
  // A whole note is four quarter notes: 240000 ms per whole at a tempo of 1.
  return ms_at_tempo_ + (t - tempo_from_) * 240000 / (std::int64_t{layout_.whole_ticks()} * tempo_);
}

}  // namespace nuvor
