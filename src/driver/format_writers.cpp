#include "driver/format_writers.hpp"

#include "driver/roll_picture_files.hpp"
#include "output/midi_writer.hpp"
#include "output/musicxml/musicxml_writer.hpp"

namespace nuvor {

namespace {

// The file head carries the track's length, measured by the first compile.
class MidiFileWriter final : public FormatWriter {
 public:
  MidiFileWriter(ByteSink& file, const PieceMeasure& measure, TextWriter& warnings)
      : expected_bytes_(measure.midi_track_bytes), track_(file, warnings, measure.whole_ticks) {
    const auto head = midi_file_head(midi_timing(measure.whole_ticks),
                                     static_cast<std::uint32_t>(measure.midi_track_bytes));
    head_written_ = file.write(head.data(), head.size());
  }
  EventSink& events() override { return track_; }
  std::string finish() override {
    const bool written = track_.finish() && head_written_;
    if (track_.track_bytes() != expected_bytes_) return "the source changed while it was read";
    return written ? std::string() : "can't write";
  }

 private:
  std::uint64_t expected_bytes_;
  bool head_written_ = false;
  MidiTrackWriter track_;
};

// The roll's pictures are files named after the output (roll_picture_files.hpp).
class PianoRollFileWriter final : public FormatWriter {
 public:
  PianoRollFileWriter(ByteSink& file, const PieceMeasure& measure, TextWriter& warnings,
                      const OutputPlace& place)
      : warnings_(warnings), pictures_(file, place) {
    roll_ = std::make_unique<PianoRollWriter>(pictures_, measure.whole_ticks, measure.extent);
  }
  EventSink& events() override { return *roll_; }
  std::string finish() override {
    const bool written = roll_->finish();
    if (roll_->cut_short())
      warnings_.write("piano roll: the piece is longer than the picture shows\n");
    if (written) return {};
    return pictures_.problem().empty() ? "can't write"
                                       : pictures_.problem() + "; the piano roll stops in";
  }
  std::vector<WrittenFile> further_files() const override { return pictures_.further_files(); }

 private:
  TextWriter& warnings_;
  RollPictureFiles pictures_;
  std::unique_ptr<PianoRollWriter> roll_;
};

// The clef follows the range the first compile measured.
class MusicXmlFileWriter final : public FormatWriter {
 public:
  MusicXmlFileWriter(ByteSink& file, const PieceMeasure& measure, TextWriter& warnings)
      : score_(file, warnings, settings_for(measure)) {}
  EventSink& events() override { return score_; }
  std::string finish() override { return score_.finish() ? std::string() : "can't write"; }

 private:
  static MusicXmlSettings settings_for(const PieceMeasure& measure) {
    MusicXmlSettings settings;
    settings.whole_ticks = measure.whole_ticks;
    if (measure.extent.has_notes()) {
      settings.lowest = measure.extent.lowest();
      settings.highest = measure.extent.highest();
    }
    return settings;
  }

  MusicXmlWriter score_;
};

}  // namespace

std::unique_ptr<FormatWriter> make_format_writer(OutputFormat format, ByteSink& file,
                                                 const PieceMeasure& measure, TextWriter& warnings,
                                                 const OutputPlace& place) {
  switch (format) {
    case OutputFormat::kMidi:
      return std::make_unique<MidiFileWriter>(file, measure, warnings);
    case OutputFormat::kPianoRoll:
      return std::make_unique<PianoRollFileWriter>(file, measure, warnings, place);
    case OutputFormat::kMusicXml:
      return std::make_unique<MusicXmlFileWriter>(file, measure, warnings);
  }
  return nullptr;
}

}  // namespace nuvor
