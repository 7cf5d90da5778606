/*
 * Gathers reports as one running text plus fixed-size records that hold a place, an error flag and
 * start and end offsets into that text. Wording goes between begin() and end(), and finish()
 * closes the list.
 */
#include "report_list.hpp"

namespace nuvor::playground {

ReportList::ReportList(std::string source_name) : words_(out_, source_name) {}

void ReportList::begin() {
  // Buffered text must land first, or from_ would fall short of this report's start.
  out_.flush();
  from_ = text_.size();
}

void ReportList::end(SourcePlace at, bool error) {
  out_.flush();
  const std::int32_t record[kReportFields] = {
      static_cast<std::int32_t>(at.line), static_cast<std::int32_t>(at.column), error ? 1 : 0,
      static_cast<std::int32_t>(from_), static_cast<std::int32_t>(text_.size())};
  records_.insert(records_.end(), record, record + kReportFields);
}

void ReportList::warning(DiagnosticId what, SourcePlace at) {
  begin();
  words_.warning(what, at);
  end(at, false);
}

void ReportList::syntax_error(SourcePlace at, std::string_view found,
                              std::span<const std::string_view> expected, OpenBracket open) {
  begin();
  words_.syntax_error(at, found, expected, open);
  end(at, true);
}

void ReportList::finish(bool accepted) {
  // An accepted source with syntax errors still gets the closing note.
  if (accepted && words_.syntax_errors() == 0) return;
  const SourcePlace at = words_.last_report_place();
  begin();
  words_.error(at, faulty_source_note(accepted, {}, 0));
  end(at, true);
}

}  // namespace nuvor::playground
