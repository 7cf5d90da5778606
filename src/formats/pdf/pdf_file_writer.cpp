/*
 * Collects the events of one source as a MusicXML score and engraves it as a PDF at the end.
 * Events go straight into score_ through the sink that events() hands out, and nothing is written
 * to file_ before finish(). There engrave_score() calls back for the score once it has a place to
 * put it.
 */
#include "formats/pdf/pdf_file_writer.hpp"

#include "formats/musicxml/source_score.hpp"

namespace nuvor {

namespace {

// The score as the MusicXML writer gives it, then engraved.
class PdfFileWriter final : public FormatWriter {
 public:
  PdfFileWriter(ByteSink& file, std::int16_t whole_ticks, TextWriter& warnings,
                const PieceSource& source)
      : file_(file),
        warnings_(warnings),
        score_(whole_ticks, score_title_for_file(file_name_of(source)), file_name_of(source),
               source.places) {}
  EventSink& events() override { return score_.events(); }
  std::string finish() override {
    return engrave_score([this](ByteSink& score) { return score_.write(score, warnings_); }, file_);
  }

 private:
  static std::string file_name_of(const PieceSource& source) {
    return source.file != nullptr ? source.file->display_name() : std::string();
  }

  // Held by reference: the file and the warnings must outlive this writer.
  ByteSink& file_;
  TextWriter& warnings_;
  SourceScore score_;
};

}  // namespace

std::unique_ptr<FormatWriter> make_pdf_file_writer(WriterSetup& setup) {
  return std::make_unique<PdfFileWriter>(setup.file, setup.whole_ticks, setup.warnings,
                                         setup.source);
}

}  // namespace nuvor
