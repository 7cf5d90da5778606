#include "formats/musicxml/musicxml_file_writer.hpp"

#include "formats/musicxml/musicxml_writer.hpp"
#include "formats/musicxml/source_score.hpp"

namespace nuvor {

namespace {

// The score is written once the compile has surveyed the piece
// (source_score.hpp). The events wait with their places, so that a warning
// about one, made as the score is written at the end, still names where it
// stands.
class MusicXmlFileWriter final : public FormatWriter {
 public:
  MusicXmlFileWriter(ByteSink& file, std::int16_t whole_ticks, TextWriter& warnings,
                     const PieceSource& source)
      : file_(file),
        warnings_(warnings),
        score_(whole_ticks, score_title_of(source), file_name_of(source), source.places) {}
  EventSink& events() override { return score_.events(); }
  std::string finish() override { return score_.write(file_, warnings_); }

 private:
  static std::string file_name_of(const PieceSource& source) {
    return source.file != nullptr ? source.file->display_name() : std::string();
  }
  static std::string score_title_of(const PieceSource& source) {
    return score_title_for_file(file_name_of(source));
  }

  ByteSink& file_;
  TextWriter& warnings_;
  SourceScore score_;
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
