#include "driver/format_writers.hpp"

#include "output/midi_writer.hpp"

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

class PianoRollFileWriter final : public FormatWriter {
 public:
  PianoRollFileWriter(ByteSink& file, const PieceMeasure& measure, TextWriter& warnings)
      : text_(file), roll_(text_, measure.whole_ticks, measure.extent), warnings_(warnings) {}
  EventSink& events() override { return roll_; }
  std::string finish() override {
    roll_.finish();
    if (roll_.cut_short())
      warnings_.write("piano roll: the piece is longer than the picture shows\n");
    text_.flush();
    return text_.failed() ? "can't write" : std::string();
  }

 private:
  TextWriter text_;
  PianoRollWriter roll_;
  TextWriter& warnings_;
};

}  // namespace

std::unique_ptr<FormatWriter> make_format_writer(OutputFormat format, ByteSink& file,
                                                 const PieceMeasure& measure,
                                                 TextWriter& warnings) {
  switch (format) {
    case OutputFormat::kMidi:
      return std::make_unique<MidiFileWriter>(file, measure, warnings);
    case OutputFormat::kPianoRoll:
      return std::make_unique<PianoRollFileWriter>(file, measure, warnings);
  }
  return nullptr;
}

}  // namespace nuvor
