#include "formats/playground/playground_file_writer.hpp"

#include <string>

#include "core/fanout_sink.hpp"
#include "formats/playground/playground_page.hpp"
#include "io/copying_source.hpp"
#include "io/source_file.hpp"

namespace nuvor {

namespace {

// The playground page with the source as the text it opens with; the page
// compiles the text itself, so the events are not needed.
class PlaygroundFileWriter final : public FormatWriter {
 public:
  PlaygroundFileWriter(ByteSink& file, const PieceSource& source) : file_(file), source_(source) {}
  EventSink& events() override { return nowhere_; }
  std::string finish() override {
    const std::string_view page = playground_page();
    if (page.empty()) {
      return "this nvs2mid was built without the playground page (make playground, then build "
             "nvs2mid again); can't write";
    }
    if (source_.text == nullptr || source_.text->failed()) return "can't read the source for";
    CopyingSource::Replay bytes(*source_.text);
    const std::string problem = write_playground_page(page, file_, title(), bytes);
    if (bytes.failed()) return "can't read the source for";
    return problem;
  }

 private:
  // The page is titled by the source's file name, without its folders.
  std::string title() const {
    if (source_.file == nullptr) return {};
    const std::string& name = source_.file->display_name();
    return name.substr(name.rfind('/') + 1);
  }

  ByteSink& file_;
  PieceSource source_;
  FanoutSink nowhere_{};
};

}  // namespace

bool looks_like_our_playground(std::string_view head) {
  const std::size_t first_line_end = head.find('\n');
  if (first_line_end == std::string_view::npos || !head.starts_with("<!DOCTYPE html>")) {
    return false;
  }
  std::string_view second_line = head.substr(first_line_end + 1);
  second_line = second_line.substr(0, second_line.find('\n'));
  return second_line == kPlaygroundMark;
}

std::unique_ptr<FormatWriter> make_playground_file_writer(WriterSetup& setup) {
  return std::make_unique<PlaygroundFileWriter>(setup.file, setup.source);
}

}  // namespace nuvor
