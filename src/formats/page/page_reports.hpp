// What the compile said about a source, kept for its page: each report's
// place and its words as nvs2mid prints them, shown in a list above the
// text and under the line it is about. A source full of mistakes would make
// a page of nothing else, so only the first reports are kept; the list says
// how many more there were.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/compiler_diagnostics.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

class PageReports final : public ReportListener {
 public:
  static constexpr std::size_t kMostKept = 200;

  // `file_name` as the reports name the source ("band/bass.NVS").
  explicit PageReports(std::string_view file_name) : file_name_(file_name) {}

  void reported(Kind kind, SourcePlace at, std::string_view words) override;

  bool empty() const { return kept_.empty(); }
  long errors() const { return errors_; }

  // The list, `<ol class="reports">` with an item per report carrying its
  // kind and its data-line and data-column; nothing when there are none.
  void write(TextWriter& out) const;

 private:
  struct Report {
    Kind kind;
    SourcePlace at;
    std::string words;
  };
  std::string file_name_;
  std::vector<Report> kept_;
  long errors_ = 0;
  long left_out_ = 0;
};

}  // namespace nuvor
