#include "formats/page/page_file_writer.hpp"

#include "core/fanout_sink.hpp"
#include "events/event_spool.hpp"
#include "events/piece_extent.hpp"
#include "formats/page/page_writer.hpp"

namespace nuvor {

namespace {

// A page is titled with its source's file name, without the folders.
std::string title_of(const PieceSource& source) {
  if (source.file == nullptr) return {};
  const std::string& name = source.file->display_name();
  return name.substr(name.rfind('/') + 1);
}

// The page's roll is laid out from the piece's range and length, so the
// events and their places wait in a spool while the compile measures them;
// the text is the copy of the source kept as the compile read it.
class PageFileWriter final : public FormatWriter {
 public:
  PageFileWriter(ByteSink& file, std::int16_t whole_ticks, TextWriter& warnings,
                 const PieceSource& source)
      : text_(file),
        whole_ticks_(whole_ticks),
        warnings_(warnings),
        source_(source),
        spool_(source.places) {}
  EventSink& events() override { return both_; }
  std::string finish() override {
    EventPlace replayed;
    auto page = std::make_unique<PageWriter>(text_, title_of(source_), whole_ticks_, extent_,
                                             &replayed, source_.page_sound);
    const bool replayed_all = spool_.replay(*page, &replayed);
    if (source_.text == nullptr || source_.text->failed()) return "can't read the source for";
    CopyingSource::Replay bytes(*source_.text);
    const bool written = page->finish(bytes, source_.reports);
    if (page->cut_short()) warnings_.write("page: the piece is longer than the piano roll shows\n");
    if (!replayed_all) return "can't keep the piece in a temporary file for";
    if (bytes.failed()) return "can't read the source for";
    return written ? std::string() : "can't write";
  }

 private:
  TextWriter text_;
  std::int16_t whole_ticks_;
  TextWriter& warnings_;
  PieceSource source_;
  PieceExtent extent_;
  EventSpool spool_;
  FanoutSink both_{&extent_, &spool_};
};

}  // namespace

bool looks_like_our_page(std::string_view head) {
  const std::size_t first_line_end = head.find('\n');
  if (first_line_end == std::string_view::npos || !head.starts_with("<!DOCTYPE html>"))
    return false;
  std::string_view second_line = head.substr(first_line_end + 1);
  second_line = second_line.substr(0, second_line.find('\n'));
  if (second_line.ends_with('\r')) second_line.remove_suffix(1);
  return second_line == kPageMark;
}

std::unique_ptr<FormatWriter> make_page_file_writer(WriterSetup& setup) {
  return std::make_unique<PageFileWriter>(setup.file, setup.whole_ticks, setup.warnings,
                                          setup.source);
}

}  // namespace nuvor
