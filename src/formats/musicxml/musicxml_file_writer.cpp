#include "formats/musicxml/musicxml_file_writer.hpp"

#include "core/fanout_sink.hpp"
#include "events/event_spool.hpp"
#include "events/piece_extent.hpp"
#include "formats/musicxml/musicxml_writer.hpp"

namespace nuvor {

namespace {

// The clef follows the piece's range, so the events wait in a spool while
// the compile measures it, and are written from it at the end.
class MusicXmlFileWriter final : public FormatWriter {
 public:
  // The events wait with their places, so that a warning about one, made
  // as the score is written at the end, still names where it stands.
  MusicXmlFileWriter(ByteSink& file, std::int16_t whole_ticks, TextWriter& warnings,
                     const PieceSource& source)
      : file_(file),
        whole_ticks_(whole_ticks),
        warnings_(warnings),
        file_name_(source.file != nullptr ? source.file->display_name() : std::string()),
        spool_(source.places) {}
  EventSink& events() override { return both_; }
  std::string finish() override {
    MusicXmlSettings placed = settings();
    placed.warning_file = file_name_;
    placed.warning_places = &place_;
    MusicXmlWriter score(file_, warnings_, placed);
    const bool replayed = spool_.replay(score, &place_);
    const bool written = score.finish();
    if (!replayed) return "can't keep the piece in a temporary file for";
    return written ? std::string() : "can't write";
  }

 private:
  MusicXmlSettings settings() const {
    MusicXmlSettings settings;
    settings.whole_ticks = whole_ticks_;
    if (extent_.has_notes()) {
      settings.lowest = extent_.lowest();
      settings.highest = extent_.highest();
    }
    return settings;
  }

  ByteSink& file_;
  std::int16_t whole_ticks_;
  TextWriter& warnings_;
  std::string file_name_;
  EventPlace place_;
  PieceExtent extent_;
  EventSpool spool_;
  FanoutSink both_{&extent_, &spool_};
};

}  // namespace

bool looks_like_our_musicxml(std::string_view head) {
  return head.starts_with("<?xml") && head.find(kMusicXmlMark) != std::string_view::npos;
}

std::unique_ptr<FormatWriter> make_musicxml_file_writer(WriterSetup& setup) {
  return std::make_unique<MusicXmlFileWriter>(setup.file, setup.whole_ticks, setup.warnings,
                                              setup.source);
}

}  // namespace nuvor
