/*
 * Writes a part of several voices as one staff. survey_voices plays the part's further voices to
 * widen the note range and tuplet factor in the settings, so it has to run before those settings
 * are used for writing. write_voiced_part then has each voice written as a score of its own into a
 * spill file, and put_together merges these bar by bar: the first voice's text is copied whole,
 * and before each of its bars closes, the other voices' notes for that bar go in, each after a
 * step back to the bar's start.
 */
#include "piece/score_voices.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <string_view>

#include "formats/midi/midi_writer.hpp"
#include "formats/musicxml/score_survey.hpp"
#include "io/spill_file.hpp"
#include "piece/voice_merge.hpp"

namespace nuvor {

namespace {

// The file is open to put_together, which reads back what the score writer appended.
class SpillSink final : public ByteSink {
 public:
  bool write(const char* data, std::size_t size) override { return file.append(data, size); }
  SpillFile file;
};

// The staff's bytes on their way out, a buffer at a time rather than a line.
class BufferedSink final : public ByteSink {
 public:
  explicit BufferedSink(ByteSink& out) : out_(out) {}
  bool write(const char* data, std::size_t size) override {
    // What is already held goes out first, so the order stays right even for a piece larger than
    // the buffer, which is passed straight on.
    if (len_ + size > sizeof buffer_ && !flush()) return false;
    if (size > sizeof buffer_) return out_.write(data, size);
    std::memcpy(buffer_ + len_, data, size);
    len_ += size;
    return true;
  }
  // Nothing flushes on destruction, so the owner must call this at the end. The buffer is emptied
  // even when the write fails; the result is the only sign of the loss.
  bool flush() {
    const bool ok = len_ == 0 || out_.write(buffer_, len_);
    len_ = 0;
    return ok;
  }

 private:
  ByteSink& out_;
  char buffer_[64 * 1024];
  std::size_t len_ = 0;
};

// The lines of a spilled text, one at a time, through a fixed buffer.
class SpillLines {
 public:
  explicit SpillLines(SpillFile& file) : file_(file) { ok_ = file_.start_reading(); }

  // The next line with its line end; false at the end.
  bool next(std::string& line) {
    line.clear();
    for (;;) {
      if (pos_ == len_) {
        // A failed read looks like the end of the text here, so the caller has to ask failed()
        // afterwards. A line that runs over the buffer's end is gathered over several reads.
        len_ = ok_ ? file_.read(buffer_, sizeof buffer_) : 0;
        pos_ = 0;
        if (len_ == 0) return !line.empty();
      }
      const char* start = buffer_ + pos_;
      const void* end = std::memchr(start, '\n', len_ - pos_);
      const std::size_t n =
          end == nullptr ? len_ - pos_ : static_cast<const char*>(end) - start + 1;
      line.append(start, n);
      pos_ += n;
      if (end != nullptr) return true;
    }
  }
  bool failed() const { return !ok_ || file_.failed(); }

 private:
  SpillFile& file_;
  bool ok_ = false;
  char buffer_[4096];
  std::size_t len_ = 0;
  std::size_t pos_ = 0;
};

// These must match the score writer's text exactly, indentation included. Those ending in a
// newline are compared with whole lines, the others with the start of a line.
constexpr std::string_view kMeasureStart = "    <measure ";
constexpr std::string_view kMeasureEnd = "    </measure>\n";
constexpr std::string_view kAttributesStart = "      <attributes>";
constexpr std::string_view kAttributesEnd = "      </attributes>\n";
constexpr std::string_view kDuration = "        <duration>";

// How far a voice's notes and rests reach into the bar: the durations of
// every note but the later tones of a chord.
class BarPosition {
 public:
  void read(std::string_view line) {
    if (line.starts_with("      <note")) chord_ = false;
    if (line == "        <chord/>\n") chord_ = true;
    // Notes of 4 and 8 divisions, the first with a second chord tone of 4, reach 12: the tone
    // marked as a chord starts with the note before it.
    if (line.starts_with(kDuration) && !chord_) {
      std::int64_t value = 0;
      const char* from = line.data() + kDuration.size();
      std::from_chars(from, line.data() + line.size(), value);
      divisions_ += value;
    }
  }
  std::int64_t divisions() const { return divisions_; }

 private:
  bool chord_ = false;
  std::int64_t divisions_ = 0;
};

bool write_backup(ByteSink& out, std::int64_t divisions) {
  // A voice that wrote nothing in the bar has left the position at its start, so there is nothing
  // to go back over.
  if (divisions <= 0) return true;
  const std::string text = "      <backup>\n        <duration>" + std::to_string(divisions) +
                           "</duration>\n      </backup>\n";
  return out.write(text.data(), text.size());
}

// A later voice's next bar, without its start tag and attributes, to `out`;
// `reach` becomes how far it reaches.
bool write_voice_bar(SpillLines& lines, ByteSink& out, std::int64_t& reach) {
  // A voice that has run out of bars writes nothing and reaches 0, so the voice after it needs no
  // step back.
  std::string line;
  while (lines.next(line) && !line.starts_with(kMeasureStart)) {
  }
  BarPosition position;
  bool attributes = false;
  bool ok = true;
  while (lines.next(line) && line != kMeasureEnd) {
    // The flag is set before the test and cleared after it, so the opening and closing lines are
    // dropped along with what is between them. The first voice's copy of the bar brings the
    // attributes.
    if (line.starts_with(kAttributesStart)) attributes = true;
    if (!attributes) {
      position.read(line);
      ok = out.write(line.data(), line.size()) && ok;
    }
    if (line == kAttributesEnd) attributes = false;
  }
  reach = position.divisions();
  return ok;
}

bool put_together(std::vector<std::unique_ptr<SpillSink>>& voices, ByteSink& staff) {
  // On the heap, as its buffer takes 64 KiB.
  auto buffered = std::make_unique<BufferedSink>(staff);
  BufferedSink& out = *buffered;
  std::vector<std::unique_ptr<SpillLines>> lines;
  for (auto& voice : voices) lines.push_back(std::make_unique<SpillLines>(voice->file));
  std::string line;
  BarPosition first;
  bool ok = true;
  // The first voice sets the bars, so there must be at least one voice.
  while (lines[0]->next(line)) {
    if (line == kMeasureEnd) {
      // If the first voice reaches 16 and the second 12, the second comes after a backup of 16 and
      // a third after one of 12.
      std::int64_t reach = first.divisions();
      for (std::size_t i = 1; i < lines.size(); ++i) {
        ok = write_backup(out, reach) && ok;
        ok = write_voice_bar(*lines[i], out, reach) && ok;
      }
      first = BarPosition();
    } else {
      first.read(line);
    }
    ok = out.write(line.data(), line.size()) && ok;
  }
  for (auto& voice_lines : lines) ok = ok && !voice_lines->failed();
  return out.flush() && ok;
}

// The source that failed while playing is named if there is one, else the voice's own.
std::string unreadable(const PartPlayed& played, const PiecePart& voice) {
  return "can't read " + (played.failed != nullptr ? played.failed->source : voice.source);
}

}  // namespace

// Returns an empty string, or the message for the first voice that can't be read; the settings
// then keep what earlier voices added.
std::string survey_voices(const PiecePart& part, PartSources& sources, const PieceSection& section,
                          const CompileTurn& compile_turn, MusicXmlSettings& settings) {
  const MidiTiming timing = midi_timing(settings.whole_ticks);
  for (const PiecePart& voice : part.voices) {
    auto survey = std::make_unique<musicxml::ScoreSurvey>(timing.ticks_per_quarter, timing.scale,
                                                          part.transpose);
    PartSection surveyed(section, *survey, nullptr);
    const PartPlayed played = play_part(voice, sources, surveyed.events(), nullptr, compile_turn);
    if (!played.readable) return unreadable(played, voice);
    if (survey->has_notes()) {
      // A lowest note above the highest means no range is known yet, so this voice's range is
      // taken as it is. A voice without notes leaves the range alone.
      const bool known = settings.lowest <= settings.highest;
      settings.lowest = known ? std::min(settings.lowest, survey->lowest()) : survey->lowest();
      settings.highest = known ? std::max(settings.highest, survey->highest()) : survey->highest();
    }
    // The common factor has to suit every voice: 3 and 5 give 15.
    settings.tuplet_factor = std::lcm(settings.tuplet_factor, survey->tuplet_factor());
  }
  return {};
}

// `out` gets nothing until every voice has been played and spilled, so a source that can't be read
// leaves it untouched.
std::string write_voiced_part(const PiecePart& part, PartSources& sources, ByteSink& out,
                              TextWriter& warnings, const MusicXmlSettings& settings,
                              const PieceSection& section, const CompileTurn& compile_turn) {
  std::vector<std::unique_ptr<SpillSink>> spilled;
  for (const PiecePart* voice : voices_of(part)) {
    spilled.push_back(std::make_unique<SpillSink>());
    MusicXmlSettings own = settings;
    own.voice = voice->voice;
    own.voice_stems = true;
    // With the voices sharing one staff, tempo marks from each would stand there several times
    // over.
    own.tempo_marks = settings.tempo_marks && voice->voice == 1;
    own.warning_label = settings.warning_label + "voice " + std::to_string(voice->voice) + ": ";
    auto score = std::make_unique<MusicXmlWriter>(*spilled.back(), warnings, own);
    PartSection cut(section, *score, nullptr);
    const PartPlayed played = play_part(*voice, sources, cut.events(), nullptr, compile_turn);
    const bool written = score->finish();
    if (!played.readable) return unreadable(played, *voice);
    if (!written) return "can't write";
  }
  return put_together(spilled, out) ? std::string() : "can't write";
}

}  // namespace nuvor
