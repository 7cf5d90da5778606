#include "formats/roll/piano_roll_file_writer.hpp"

#include "core/fanout_sink.hpp"
#include "events/event_spool.hpp"
#include "events/piece_extent.hpp"
#include "formats/roll/piano_roll_writer.hpp"
#include "formats/roll/roll_picture_files.hpp"

namespace nuvor {

namespace {

// The roll's pictures are files named after the output, each one more
// output of its group (roll_picture_files.hpp). The layout comes from the
// piece's pitch range and length, so the events wait in a spool while the
// compile measures them, and are drawn from it at the end.
class PianoRollFileWriter final : public FormatWriter {
 public:
  PianoRollFileWriter(ByteSink& file, std::int16_t whole_ticks, TextWriter& warnings,
                      const OutputPlace& place, const EventPlace* places)
      : whole_ticks_(whole_ticks),
        warnings_(warnings),
        pictures_(file, place),
        keeps_places_(places != nullptr),
        spool_(places) {}
  EventSink& events() override { return both_; }
  std::string finish() override {
    roll_ = std::make_unique<PianoRollWriter>(pictures_, whole_ticks_, extent_,
                                              std::span<const RollPart>{},
                                              keeps_places_ ? &replayed_ : nullptr);
    if (!spool_.replay(*roll_, &replayed_)) {
      roll_->finish();
      return "can't keep the piece in a temporary file for";
    }
    const bool written = roll_->finish();
    if (roll_->cut_short())
      warnings_.write("piano roll: the piece is longer than the picture shows\n");
    if (written) return {};
    return pictures_.problem().empty()
               ? "can't write"
               : pictures_.problem() + "; nothing was written: it is a picture of the piano roll";
  }
  std::vector<WrittenFile> further_files() const override { return pictures_.further_files(); }

 private:
  std::int16_t whole_ticks_;
  TextWriter& warnings_;
  RollPictureFiles pictures_;
  bool keeps_places_;
  EventPlace replayed_;  // the place of the event replayed, which the roll reads
  PieceExtent extent_;
  EventSpool spool_;
  FanoutSink both_{&extent_, &spool_};
  std::unique_ptr<PianoRollWriter> roll_;
};

}  // namespace

bool looks_like_our_piano_roll(std::string_view head) {
  const std::size_t first_line_end = head.find('\n');
  if (first_line_end == std::string_view::npos || !head.starts_with("<?xml")) return false;
  std::string_view second_line = head.substr(first_line_end + 1);
  second_line = second_line.substr(0, second_line.find('\n'));
  if (second_line.ends_with('\r')) second_line.remove_suffix(1);
  return second_line == kPianoRollMark;
}

std::unique_ptr<FormatWriter> make_piano_roll_file_writer(WriterSetup& setup) {
  return std::make_unique<PianoRollFileWriter>(setup.file, setup.whole_ticks, setup.warnings,
                                               setup.place, setup.source.places);
}

}  // namespace nuvor
