#include "formats/musicxml/musicxml_writer.hpp"

#include <algorithm>
#include <memory>

#include "formats/midi/midi_writer.hpp"
#include "formats/musicxml/clef.hpp"
#include "formats/musicxml/score_survey.hpp"

namespace nuvor {

using musicxml::NoteValue;

namespace {

constexpr std::string_view kDocumentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
    "<score-partwise version=\"4.0\">\n";
constexpr std::string_view kIdentification =
    "  <identification>\n"
    "    <encoding>\n"
    "      <software>NUVOR nvs2mid</software>\n"  // kMusicXmlMark
    "    </encoding>\n"
    "  </identification>\n"
    "  <part-list>\n";
constexpr std::string_view kPartListEnd = "  </part-list>\n";
constexpr std::string_view kPartEnd = "  </part>\n";
constexpr std::string_view kDocumentEnd = "</score-partwise>\n";

void write_title(musicxml::XmlOutput& xml, std::string_view title) {
  if (title.empty()) return;
  xml.write("  <work>\n    <work-title>");
  xml.write_text(title, false);
  xml.write("</work-title>\n  </work>\n");
}

// The slowest tempo a MIDI file holds: the score leaves out what it does.
constexpr std::int16_t kSlowestTempo = 4;
// MusicXML's forte, the velocity its `dynamics` percentages count from.
constexpr int kForteVelocity = 90;
// The lowest note a pitch can be written as: octave 0.
constexpr int kLowestNote = (musicxml::kLowestOctave + 1) * 12;

struct DynamicsStep {
  int below;  // the first velocity of the next step
  std::string_view mark;
};
// Halfway between the marks' velocities: pp 33, p 49, mp 64, mf 80, f 96, ff 112.
constexpr std::array<DynamicsStep, 6> kDynamics = {
    {{41, "pp"}, {57, "p"}, {72, "mp"}, {88, "mf"}, {104, "f"}, {128, "ff"}}};

// A slur start and what replaces it when no note follows: the same width.
constexpr std::string_view kSlurStart = "          <slur type=\"start\" number=\"1\"/>\n";
constexpr std::string_view kSlurBlank = "                                         \n";
static_assert(kSlurStart.size() == kSlurBlank.size());

constexpr bool is_power_of_two(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

std::string_view dynamics_mark(int velocity) {
  for (const DynamicsStep& step : kDynamics) {
    if (velocity < step.below) return step.mark;
  }
  return kDynamics.back().mark;
}

MusicXmlWriter::MusicXmlWriter(ByteSink& out, TextWriter& warnings,
                               const MusicXmlSettings& settings)
    : xml_(out), warnings_(warnings), settings_(settings) {
  const MidiTiming timing = midi_timing(settings.whole_ticks);
  const std::int64_t factor = std::max<std::int64_t>(1, settings.tuplet_factor);
  scale_ = timing.scale * factor;
  whole_ = 4 * static_cast<std::int64_t>(timing.ticks_per_quarter) * factor;
  bar_length_ = whole_;
  accidentals_.reset(0);
  if (settings.whole_document) {
    xml_.write(kDocumentStart);
    write_title(xml_, settings.title);
    xml_.write(kIdentification);
    write_score_part(xml_, settings.part_number, settings.instrument);
    xml_.write(kPartListEnd);
  }
  xml_.write("  <part id=\"P");
  xml_.write_int(settings.part_number);
  xml_.write("\">\n");
}

bool write_score_start(ByteSink& out, std::string_view title,
                       const std::vector<musicxml::PartInstrument>& parts) {
  auto xml = std::make_unique<musicxml::XmlOutput>(out);
  xml->write(kDocumentStart);
  write_title(*xml, title);
  xml->write(kIdentification);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    write_score_part(*xml, static_cast<int>(i) + 1, parts[i]);
  }
  xml->write(kPartListEnd);
  return xml->flush();
}

bool write_score_end(ByteSink& out) {
  return out.write(kDocumentEnd.data(), kDocumentEnd.size());
}

void MusicXmlWriter::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                          std::int16_t velocity, bool sharp_names) {
  const int sounding = note + settings_.transpose;
  if (!musicxml::sounds(sounding, gate, velocity)) {
    // As in the MIDI file, which leaves it out too.
    if (sounding < 0 || sounding > 127) warn_silent_note(sounding);
  } else if (sounding < kLowestNote && !settings_.instrument.drums) {
    warn_note(sounding);
  } else if (chord_size_ < kMaxChord) {
    chord_[static_cast<std::size_t>(chord_size_++)] = {static_cast<std::int16_t>(sounding), gate,
                                                       velocity, sharp_names};
    lowest_seen_ = std::min(lowest_seen_, sounding);
    highest_seen_ = std::max(highest_seen_, sounding);
  } else if (!chord_overflow_warned_) {
    chord_overflow_warned_ = true;
    warn_start();
    warnings_.write("a chord in bar ");
    warnings_.write_int(listing_bar_);
    warnings_.write(" has more than 128 tones; the others are left out\n");
  }
  // Tones with a step of 0 sound with the next event: they join its chord.
  if (step > 0) place(step);
}

void MusicXmlWriter::pause(std::int16_t step, std::int16_t) {
  if (step > 0) place(step);
}

void MusicXmlWriter::bar(std::int16_t number, std::int16_t) {
  listing_bar_ = number;
  bar_line_due_ = true;
  // The first bar line tells where the piece (or the section) starts.
  if (!first_bar_line_seen_) {
    first_bar_line_seen_ = true;
    if (first_bar_ && number > 2) bar_number_ = number - 1;
  }
}

void MusicXmlWriter::key_signature(std::int16_t count, bool sharps) {
  const int fifths = sharps ? count : -count;
  fifths_ = std::clamp(fifths, -7, 7);
  if (fifths_ != fifths) {
    warn_start();
    warnings_.write("key signature of ");
    warnings_.write_int(count);
    warnings_.write(sharps ? " sharps" : " flats");
    warnings_.write(" shown with 7\n");
  }
}

void MusicXmlWriter::time_signature(std::int16_t numerator, std::int16_t denominator) {
  if (numerator < 1 || numerator > 999 || !is_power_of_two(denominator) || denominator > 1024) {
    warn_start();
    warnings_.write("TIME ");
    warnings_.write_int(numerator);
    warnings_.put('/');
    warnings_.write_int(denominator);
    warnings_.write(" left out: a score shows 1 to 999 beats of a power of two\n");
    return;
  }
  // A bar its bar line has closed keeps the length it was written in.
  end_finished_bar();
  beats_ = numerator;
  beat_type_ = denominator;
  const std::int64_t span = whole_ * numerator;
  // A bar that is no whole number of divisions is not cut: bars then
  // follow the bar lines alone.
  bar_length_ = span % denominator == 0 ? span / denominator : 0;
}

void MusicXmlWriter::tempo(std::int16_t tempo) {
  if (!settings_.tempo_marks) return;
  if (tempo < kSlowestTempo) {
    warn_start();
    warnings_.write("TEMPO ");
    warnings_.write_int(tempo);
    warnings_.write(" left out: the slowest tempo is 4 quarter notes a minute\n");
    return;
  }
  pending_tempo_ = tempo;
}

void MusicXmlWriter::write_pending_tempo() {
  if (pending_tempo_ == 0) return;
  const std::int16_t tempo = pending_tempo_;
  pending_tempo_ = 0;
  xml_.write(
      "      <direction placement=\"above\">\n"
      "        <direction-type>\n"
      "          <metronome>\n"
      "            <beat-unit>quarter</beat-unit>\n"
      "            <per-minute>");
  xml_.write_int(tempo);
  xml_.write(
      "</per-minute>\n"
      "          </metronome>\n"
      "        </direction-type>\n"
      "        <sound tempo=\"");
  xml_.write_int(tempo);
  xml_.write("\"/>\n      </direction>\n");
}

void MusicXmlWriter::tuplet_begin(std::int16_t count, std::int16_t span) {
  in_tuplet_ = true;
  tuplet_shown_ = false;
  tuplet_count_ = count;
  tuplet_index_ = 0;
  tuplet_left_ = span * scale_;
  // Fewer ticks than tones gives tones of no length; tones still waiting
  // for a chord would join the first one.
  if (count < 2 || span < count || chord_size_ > 0) return;
  const std::int64_t duration = span * scale_;
  const bool new_bar = !bar_open_ || bar_line_due_ || (bar_length_ > 0 && position_ >= bar_length_);
  const std::int64_t start = new_bar ? 0 : position_;
  if (bar_length_ > 0 && start + duration > bar_length_) return;
  // Without a whole number of divisions for each tone's share the tones
  // could not last what their value says.
  if (duration % count != 0) return;
  const NoteValue value = musicxml::tuplet_value(whole_, count, duration);
  if (value.actual == value.normal) return;
  tuplet_value_ = value;
  tuplet_shown_ = true;
}

void MusicXmlWriter::tuplet_end() {
  in_tuplet_ = false;
  tuplet_shown_ = false;
}

void MusicXmlWriter::quoted_text(std::string_view bytes) {
  while (!bytes.empty()) {
    if (text_len_ == kTextChunk) flush_text(true);
    const std::size_t n = std::min(bytes.size(), kTextChunk - text_len_);
    std::copy_n(bytes.data(), n, text_.data() + text_len_);
    text_len_ += n;
    bytes.remove_prefix(n);
  }
}

void MusicXmlWriter::quoted_text_end() {
  flush_text(false);
}

bool MusicXmlWriter::finish() {
  flush_text(false);
  if (chord_size_ > 0) {
    warn_start();
    warnings_.write("the tones at the end of the piece last no time, left out\n");
    chord_size_ = 0;
  }
  end_slur_before_rest();
  // A piece without a note still has its one (empty) bar.
  if (first_bar_ && !bar_open_) start_content();
  // A tempo after the last note changes nothing that sounds.
  pending_tempo_ = 0;
  if (bar_open_) close_bar(false);
  xml_.write(kPartEnd);
  if (settings_.whole_document) xml_.write(kDocumentEnd);
  return xml_.flush();
}

// The start tag of the bar being let go; the first bar carries the
// attributes of the piece.
void MusicXmlWriter::write_bar_head() {
  xml_.write("    <measure number=\"");
  xml_.write_int(pickup_ ? 0 : bar_number_);
  xml_.write(pickup_ ? "\" implicit=\"yes\">\n" : "\">\n");
  if (first_bar_ && !first_attributes_written_) write_first_attributes();
}

void MusicXmlWriter::write_first_attributes() {
  first_attributes_written_ = true;
  if (!head_taken_) {
    head_fifths_ = fifths_;
    head_beats_ = beats_;
    head_beat_type_ = beat_type_;
  }
  int lowest = settings_.lowest;
  int highest = settings_.highest;
  if (lowest > highest) {
    lowest = lowest_seen_;
    highest = highest_seen_;
  }
  const bool drums = settings_.instrument.drums;
  const musicxml::Clef clef = musicxml::clef_for_range(lowest, highest, drums);
  xml_.write("      <attributes>\n        <divisions>");
  xml_.write_int(divisions());
  xml_.write("</divisions>\n");
  // Drums have no key.
  if (!drums) {
    xml_.write("        <key><fifths>");
    xml_.write_int(head_fifths_);
    xml_.write("</fifths></key>\n");
  }
  write_time("        ", head_beats_, head_beat_type_);
  if (clef.sign == 'P') {
    xml_.write("        <clef><sign>percussion</sign></clef>\n");
  } else {
    xml_.write(clef.sign == 'G' ? "        <clef><sign>G</sign><line>2</line>"
                                : "        <clef><sign>F</sign><line>4</line>");
    if (clef.octave_change != 0) {
      xml_.write("<clef-octave-change>");
      xml_.write_int(clef.octave_change);
      xml_.write("</clef-octave-change>");
    }
    xml_.write("</clef>\n");
  }
  xml_.write("      </attributes>\n");
}

void MusicXmlWriter::write_time(std::string_view indent, std::int16_t numerator,
                                std::int16_t denominator) {
  xml_.write(indent);
  xml_.write("<time><beats>");
  xml_.write_int(numerator);
  xml_.write("</beats><beat-type>");
  xml_.write_int(denominator);
  xml_.write("</beat-type></time>\n");
}

// Before anything that takes its place in a bar: ends the bar a bar line or
// the time signature has closed, and opens the next.
void MusicXmlWriter::start_content() {
  end_finished_bar();
  bar_line_due_ = false;
  if (bar_open_) return;
  bar_open_ = true;
  position_ = 0;
  accidentals_.reset(fifths_);
  xml_.hold(*this);
  write_left_bar_line(xml_, left_due_);
  left_due_ = {};
}

void MusicXmlWriter::end_finished_bar() {
  const bool full = bar_length_ > 0 && position_ >= bar_length_;
  if (bar_open_ && position_ > 0 && (bar_line_due_ || full)) {
    // A section that starts within the piece has no pickup: its bars keep
    // the piece's numbers.
    close_bar(bar_line_due_ && !full && first_bar_ && bar_length_ > 0 && bar_number_ == 1);
  }
}

// Before a note or rest: the key and time signatures that changed since
// they were last written. The first bar's are written with its start.
void MusicXmlWriter::write_changed_attributes() {
  if (!head_taken_) {
    head_taken_ = true;
    head_fifths_ = written_fifths_ = fifths_;
    head_beats_ = written_beats_ = beats_;
    head_beat_type_ = written_beat_type_ = beat_type_;
    accidentals_.reset(fifths_);
    return;
  }
  if (settings_.instrument.drums) written_fifths_ = fifths_;
  const bool key = fifths_ != written_fifths_;
  const bool time = beats_ != written_beats_ || beat_type_ != written_beat_type_;
  if (!key && !time) return;
  xml_.write("      <attributes>\n");
  if (key) {
    xml_.write("        <key><fifths>");
    xml_.write_int(fifths_);
    xml_.write("</fifths></key>\n");
    accidentals_.reset(fifths_);
  }
  if (time) write_time("        ", beats_, beat_type_);
  xml_.write("      </attributes>\n");
  written_fifths_ = fifths_;
  written_beats_ = beats_;
  written_beat_type_ = beat_type_;
}

void MusicXmlWriter::close_bar(bool pickup) {
  // A bar already written as it came has its number and start tag.
  pickup_ = pickup && xml_.holding();
  const bool shown_as_pickup = pickup_;
  write_right_bar_line(xml_, right_due_);
  right_due_ = {};
  xml_.write("    </measure>\n");
  xml_.release();
  pickup_ = false;
  bar_number_ = shown_as_pickup ? 1 : bar_number_ + 1;
  first_bar_ = false;
  bar_open_ = false;
  position_ = 0;
}

// The chord collected (or a rest) lasts `step` ticks from here.
void MusicXmlWriter::place(std::int16_t step) {
  if (chord_size_ == 0) end_slur_before_rest();
  slur_due_ = false;
  for (int i = 0; i < chord_size_; ++i) {
    if (chord_[static_cast<std::size_t>(i)].gate > step) slur_due_ = true;
  }
  const std::int64_t duration = step * scale_;
  if (in_tuplet_ && tuplet_shown_ && tuplet_index_ < tuplet_count_) {
    place_tuplet_tone(duration);
    chord_size_ = 0;
    return;
  }
  std::int64_t remaining = duration;
  bool tied_before = false;
  while (remaining > 0) {
    start_content();
    write_changed_attributes();
    write_pending_tempo();
    const std::int64_t room = bar_length_ > 0 ? bar_length_ - position_ : remaining;
    std::int64_t left = std::min(remaining, room);
    while (left > 0) {
      Piece piece;
      piece.value = musicxml::first_value(whole_, left);
      left -= piece.value.duration;
      remaining -= piece.value.duration;
      piece.tie_stop = tied_before;
      piece.tie_start = remaining > 0;
      piece.last = remaining == 0;
      piece.slur_stop = !tied_before && slur_open_;
      piece.slur_start = piece.last && slur_due_;
      write_notes(piece, duration);
      tied_before = true;
      position_ += piece.value.duration;
    }
  }
  chord_size_ = 0;
}

void MusicXmlWriter::place_tuplet_tone(std::int64_t duration) {
  start_content();
  write_changed_attributes();
  write_pending_tempo();
  Piece piece;
  piece.value = tuplet_value_;
  // The share the value and ratio give; the last tone takes what is left,
  // which is the same share when every tone has its own.
  const bool last_tone = tuplet_index_ >= tuplet_count_ - 1;
  if (last_tone) piece.value.duration = std::max<std::int64_t>(0, tuplet_left_);
  tuplet_left_ -= piece.value.duration;
  duration = piece.value.duration;
  piece.last = true;
  piece.tuplet_start = tuplet_index_ == 0;
  piece.tuplet_stop = last_tone;
  piece.slur_stop = slur_open_;
  piece.slur_start = slur_due_;
  write_notes(piece, duration);
  position_ += duration;
  ++tuplet_index_;
}

void MusicXmlWriter::write_notes(const Piece& piece, std::int64_t total) {
  if (chord_size_ > 0 && !piece.tie_stop) write_dynamics(piece);
  if (chord_size_ == 0) {
    beam_.notes = 0;
    xml_.write("      <note>\n        <rest/>\n        <duration>");
    xml_.write_int(piece.value.duration);
    xml_.write("</duration>\n");
    write_voice();
    Piece rest = piece;
    rest.tie_start = rest.tie_stop = false;  // rests are not tied
    rest.slur_start = false;
    write_value(rest, musicxml::BarAccidentals::kNoAccidental, false, "normal", true);
    if (rest.slur_stop) slur_open_ = false;
    return;
  }
  for (int i = 0; i < chord_size_; ++i) {
    write_note(chord_[static_cast<std::size_t>(i)], piece, i > 0, total);
  }
  if (piece.slur_stop) slur_open_ = false;
  if (piece.slur_start) slur_open_ = true;
}

// A mark where the loudest tone's velocity reaches another step of the
// table; the note keeps its exact velocity for playback.
void MusicXmlWriter::write_dynamics(const Piece&) {
  int loudest = 0;
  for (int i = 0; i < chord_size_; ++i) {
    loudest = std::max<int>(loudest, chord_[static_cast<std::size_t>(i)].velocity);
  }
  const std::string_view mark = dynamics_mark(loudest);
  if (mark == dynamics_written_) return;
  dynamics_written_ = mark;
  xml_.write(
      "      <direction placement=\"below\">\n"
      "        <direction-type>\n"
      "          <dynamics><");
  xml_.write(mark);
  xml_.write(
      "/></dynamics>\n"
      "        </direction-type>\n"
      "      </direction>\n");
}

// The slur start goes where it can still be blanked out while its bar is
// held, in case a rest comes next.
void MusicXmlWriter::write_slur_start() {
  slur_holds_ = xml_.holds();
  slur_place_ = xml_.held_place();
  xml_.write(kSlurStart);
}

// A slur whose note is followed by a rest (or by nothing) ends nowhere: its
// start is taken back. Only a bar already let go (one too large to hold)
// keeps it, and the slur then ends at the rest.
void MusicXmlWriter::end_slur_before_rest() {
  if (!slur_open_) return;
  if (slur_place_ != musicxml::XmlOutput::kNoPlace && xml_.holds() == slur_holds_) {
    xml_.patch(slur_place_, kSlurBlank);
    slur_open_ = false;
  }
}

void MusicXmlWriter::write_note(const Tone& tone, const Piece& piece, bool chord,
                                std::int64_t total) {
  const musicxml::SpelledPitch pitch = musicxml::spell(tone.note, tone.sharp_names);
  const std::int64_t velocity = std::clamp<std::int64_t>(tone.velocity, 0, 127);
  xml_.write("      <note dynamics=\"");
  xml_.write_hundredths((velocity * 100 * 100 + kForteVelocity / 2) / kForteVelocity);
  const std::int64_t release = tone.gate * scale_ - total;
  if (piece.last && release != 0) {
    xml_.write("\" release=\"");
    xml_.write_int(release);
  }
  xml_.write(chord ? "\">\n        <chord/>\n" : "\">\n");
  write_pitch(tone, pitch);
  xml_.write("        <duration>");
  xml_.write_int(piece.value.duration);
  xml_.write("</duration>\n");
  if (piece.tie_stop) xml_.write("        <tie type=\"stop\"/>\n");
  if (piece.tie_start) xml_.write("        <tie type=\"start\"/>\n");
  const bool drums = settings_.instrument.drums;
  if (drums) {
    xml_.write("        <instrument id=\"P");
    xml_.write_int(settings_.part_number);
    xml_.write("-I");
    xml_.write_int(tone.note + 1);
    xml_.write("\"/>\n");
  }
  write_voice();
  // A note tied over from before shows no accidental, nor does a drum.
  const int accidental = piece.tie_stop || drums ? musicxml::BarAccidentals::kNoAccidental
                                                 : accidentals_.accidental_for(pitch);
  // The chord's beam and slur go with its first tone.
  const bool beamed = !chord && beamable(piece);
  if (!chord && !beamed) beam_.notes = 0;
  Piece marked = piece;
  if (chord) marked.slur_start = marked.slur_stop = false;
  const std::string_view notehead = drums ? musicxml::drum_place(tone.note).notehead : "normal";
  write_value(marked, accidental, beamed, notehead);
}

void MusicXmlWriter::write_pitch(const Tone& tone, const musicxml::SpelledPitch& pitch) {
  if (settings_.instrument.drums) {
    const musicxml::DrumPlace place = musicxml::drum_place(tone.note);
    xml_.write("        <unpitched><display-step>");
    xml_.write(std::string_view(&place.step, 1));
    xml_.write("</display-step><display-octave>");
    xml_.write_int(place.octave);
    xml_.write("</display-octave></unpitched>\n");
    return;
  }
  xml_.write("        <pitch><step>");
  xml_.write(std::string_view(&pitch.step, 1));
  xml_.write("</step>");
  if (pitch.alter != 0) {
    xml_.write("<alter>");
    xml_.write_int(pitch.alter);
    xml_.write("</alter>");
  }
  xml_.write("<octave>");
  xml_.write_int(pitch.octave);
  xml_.write("</octave></pitch>\n");
}

bool MusicXmlWriter::beamable(const Piece& piece) const {
  constexpr int kEighth = 3;
  return piece.value.type >= kEighth;
}

// A place for the beam of the note being written, filled in (begin,
// continue, end) as its neighbours in the beat arrive.
void MusicXmlWriter::join_beam() {
  constexpr std::size_t kWidth = 40;  // the width of the longest beam element
  const auto padded = [](std::string_view value) {
    std::array<char, kWidth> text;
    text.fill(' ');
    const std::string_view start = "        <beam number=\"1\">";
    const std::string_view end = "</beam>";
    std::copy(start.begin(), start.end(), text.begin());
    std::copy(value.begin(), value.end(), text.begin() + start.size());
    std::copy(end.begin(), end.end(), text.begin() + start.size() + value.size());
    return text;
  };
  const bool compound = beat_type_ == 8 && beats_ % 3 == 0;
  const std::int64_t beat_length = compound ? whole_ * 3 / 8 : whole_ / 4;
  const std::int64_t beat = position_ / beat_length;
  const std::uint64_t holds = xml_.holds();
  const std::size_t place = xml_.held_place();
  xml_.write(std::string_view("                                        \n", kWidth + 1));
  if (place == musicxml::XmlOutput::kNoPlace || xml_.holds() != holds) {
    beam_.notes = 0;
    return;
  }
  if (beam_.notes > 0 && beam_.holds == holds && beam_.beat == beat) {
    const auto before = padded(beam_.notes == 1 ? "begin" : "continue");
    const auto now = padded("end");
    xml_.patch(beam_.last_place, std::string_view(before.data(), kWidth));
    xml_.patch(place, std::string_view(now.data(), kWidth));
    ++beam_.notes;
  } else {
    beam_.notes = 1;
  }
  beam_.holds = holds;
  beam_.beat = beat;
  beam_.last_place = place;
}

// Type, dots, accidental, time modification and notations, then the end of
// the note.
void MusicXmlWriter::write_voice() {
  xml_.write("        <voice>");
  xml_.write_int(settings_.voice);
  xml_.write("</voice>\n");
}

void MusicXmlWriter::write_value(const Piece& piece, int accidental, bool beamed,
                                 std::string_view notehead, bool rest) {
  const NoteValue& value = piece.value;
  xml_.write("        <type>");
  xml_.write(musicxml::type_name(value.type));
  xml_.write("</type>\n");
  for (int i = 0; i < value.dots; ++i) xml_.write("        <dot/>\n");
  if (accidental == -1) xml_.write("        <accidental>flat</accidental>\n");
  if (accidental == 0) xml_.write("        <accidental>natural</accidental>\n");
  if (accidental == 1) xml_.write("        <accidental>sharp</accidental>\n");
  if (value.actual != value.normal) {
    xml_.write("        <time-modification><actual-notes>");
    xml_.write_int(value.actual);
    xml_.write("</actual-notes><normal-notes>");
    xml_.write_int(value.normal);
    xml_.write("</normal-notes></time-modification>\n");
  }
  // A rest has no stem; a drum's stem is the drummer's.
  if (settings_.voice_stems && !rest) {
    xml_.write(settings_.voice % 2 == 1 ? "        <stem>up</stem>\n"
                                        : "        <stem>down</stem>\n");
  }
  if (notehead != "normal") {
    xml_.write("        <notehead>");
    xml_.write(notehead);
    xml_.write("</notehead>\n");
  }
  if (beamed) join_beam();
  if (piece.tie_stop || piece.tie_start || piece.tuplet_start || piece.tuplet_stop ||
      piece.slur_start || piece.slur_stop) {
    xml_.write("        <notations>\n");
    if (piece.tie_stop) xml_.write("          <tied type=\"stop\"/>\n");
    if (piece.tie_start) xml_.write("          <tied type=\"start\"/>\n");
    if (piece.slur_stop) xml_.write("          <slur type=\"stop\" number=\"1\"/>\n");
    if (piece.slur_start) write_slur_start();
    if (piece.tuplet_start) xml_.write("          <tuplet type=\"start\" bracket=\"yes\"/>\n");
    if (piece.tuplet_stop) xml_.write("          <tuplet type=\"stop\"/>\n");
    xml_.write("        </notations>\n");
  }
  xml_.write("      </note>\n");
}

// Writes the quoted text collected so far as words, without the blanks and
// line ends around it; a text of blanks alone writes nothing.
void MusicXmlWriter::flush_text(bool more_follows) {
  std::string_view text(text_.data(), text_len_);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t begin = 0;
  while (begin < text.size() && blank(text[begin])) ++begin;
  std::size_t end = text.size();
  if (!more_follows) {
    while (end > begin && blank(text[end - 1])) --end;
  }
  std::size_t kept = 0;
  if (begin < end) {
    start_content();
    write_pending_tempo();
    xml_.write(
        "      <direction placement=\"above\">\n"
        "        <direction-type>\n"
        "          <words>");
    kept = xml_.write_text(text.substr(begin, end - begin), more_follows);
    xml_.write(
        "</words>\n"
        "        </direction-type>\n"
        "      </direction>\n");
  }
  // The start of a UTF-8 character cut by the chunk waits for its rest.
  std::copy_n(text_.data() + text_len_ - kept, kept, text_.data());
  text_len_ = kept;
}

void MusicXmlWriter::warn_start() {
  if (!settings_.warning_file.empty()) {
    warnings_.write(settings_.warning_file);
    const EventPlace* places = settings_.warning_places;
    if (places != nullptr && places->element.known()) {
      warnings_.put(':');
      warnings_.write_int(places->element.line);
      warnings_.put(':');
      warnings_.write_int(places->element.column);
    }
    warnings_.write(": warning: ");
  }
  warnings_.write("MusicXML: ");
  warnings_.write(settings_.warning_label);
}

void MusicXmlWriter::warn_silent_note(int note) {
  const auto index = static_cast<std::uint16_t>(note);
  if (warned_notes_.test(index)) return;
  warned_notes_.set(index);
  warn_start();
  warnings_.write("note ");
  warnings_.write_int(note);
  warnings_.write(" in bar ");
  warnings_.write_int(listing_bar_);
  warnings_.write(note < 0 ? " is below 0" : " is above 127");
  warnings_.write(", left out (and every later one of that number)\n");
}

void MusicXmlWriter::warn_note(int note) {
  if (warned_range_) return;
  warned_range_ = true;
  warn_start();
  warnings_.write("note ");
  warnings_.write_int(note);
  warnings_.write(" in bar ");
  warnings_.write_int(listing_bar_);
  warnings_.write(" lies below the octaves a score shows (notes 12 and up), left out");
  warnings_.write(" (and every other such note)\n");
}

}  // namespace nuvor
