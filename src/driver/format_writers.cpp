#include "driver/format_writers.hpp"

#include "output/event_spool.hpp"
#include "output/fanout_sink.hpp"
#include "output/midi_writer.hpp"
#include "output/piano_roll_writer.hpp"

namespace nuvor {

namespace {

// The file head carries the track's length: written as 0 before the track,
// then filled in once the track is complete.
class MidiFileWriter final : public FormatWriter {
 public:
  MidiFileWriter(PatchableSink& file, std::int16_t whole_ticks, TextWriter& warnings)
      : file_(file), timing_(midi_timing(whole_ticks)), track_(file, warnings, whole_ticks) {
    const auto head = midi_file_head(timing_, 0);
    head_written_ = file.write(head.data(), head.size());
  }
  EventSink& events() override { return track_; }
  std::string finish() override {
    if (!track_.finish() || !head_written_) return "can't write";
    const auto head = midi_file_head(timing_, static_cast<std::uint32_t>(track_.track_bytes()));
    constexpr std::size_t kLengthAt = 18;  // the track chunk's length field
    if (!file_.patch(kLengthAt, head.data() + kLengthAt, head.size() - kLengthAt)) {
      return "can't write";
    }
    return {};
  }

 private:
  PatchableSink& file_;
  MidiTiming timing_;
  bool head_written_ = false;
  MidiTrackWriter track_;
};

// The picture's size and layout come from the piece's pitch range and
// length, so the events wait in a spool while the compile measures them,
// and are drawn from it at the end.
class PianoRollFileWriter final : public FormatWriter {
 public:
  PianoRollFileWriter(PatchableSink& file, std::int16_t whole_ticks, TextWriter& warnings)
      : file_(file), whole_ticks_(whole_ticks), warnings_(warnings) {}
  EventSink& events() override { return both_; }
  std::string finish() override {
    TextWriter text(file_);
    PianoRollWriter roll(text, whole_ticks_, extent_);
    const bool replayed = spool_.replay(roll);
    roll.finish();
    if (roll.cut_short())
      warnings_.write("piano roll: the piece is longer than the picture shows\n");
    text.flush();
    if (!replayed) return "can't keep the piece in a temporary file for";
    return text.failed() ? "can't write" : std::string();
  }

 private:
  PatchableSink& file_;
  std::int16_t whole_ticks_;
  TextWriter& warnings_;
  PieceExtent extent_;
  EventSpool spool_;
  FanoutSink both_{&extent_, &spool_};
};

}  // namespace

std::unique_ptr<FormatWriter> make_format_writer(OutputFormat format, PatchableSink& file,
                                                 std::int16_t whole_ticks, TextWriter& warnings) {
  switch (format) {
    case OutputFormat::kMidi:
      return std::make_unique<MidiFileWriter>(file, whole_ticks, warnings);
    case OutputFormat::kPianoRoll:
      return std::make_unique<PianoRollFileWriter>(file, whole_ticks, warnings);
  }
  return nullptr;
}

}  // namespace nuvor
