/*
 * Hands the compile's events to a track writer that streams the body to the file behind a
 * provisional head; finish() must come last, since only then is the body's length known.
 */
#include "formats/midi/midi_file_writer.hpp"

#include "formats/midi/midi_mark.hpp"
#include "formats/midi/midi_writer.hpp"

namespace nuvor {

namespace {

// The file head carries the track's length: written as 0 before the track,
// then filled in once the track is complete.
class MidiFileWriter final : public FormatWriter {
 public:
  MidiFileWriter(PatchableSink& file, std::int16_t whole_ticks, TextWriter& warnings,
                 const PieceSource& source)
      : file_(file),
        timing_(midi_timing(whole_ticks)),
        track_(file, warnings, whole_ticks, marked_track()) {
    if (source.file != nullptr) track_.place_warnings(source.file->display_name(), source.places);
    // track_ already holds the mark event, but only in its 64 KiB buffer, so these 22 bytes still
    // reach the file first.
    const auto head = midi_file_head(timing_, 0);
    head_written_ = file.write(head.data(), head.size());
  }
  EventSink& events() override { return track_; }
  std::string finish() override {
    if (!track_.finish() || !head_written_) return "can't write";
    // The cast loses nothing, since track_.finish() returns false for a body whose length exceeds
    // 32 bits.
    const auto head = midi_file_head(timing_, static_cast<std::uint32_t>(track_.track_bytes()));
    constexpr std::size_t kLengthAt = 18;  // the track chunk's length field
    // Only bytes 18 to 21 are rewritten; the rest of the head already stands.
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

}  // namespace

bool looks_like_our_midi(std::string_view head) {
  return carries_midi_mark(head);
}

std::unique_ptr<FormatWriter> make_midi_file_writer(WriterSetup& setup) {
  return std::make_unique<MidiFileWriter>(setup.file, setup.whole_ticks, setup.warnings,
                                          setup.source);
}

}  // namespace nuvor
