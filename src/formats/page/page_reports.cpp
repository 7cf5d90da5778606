/*
 * Collects reports as they arrive and later writes them out as an HTML list. reported() copies
 * reports up to a fixed number and counts the rest, and write() turns the kept ones into items and
 * ends with that count. The class names and data attributes of the items are what the page script
 * reads to mark the source lines, so the two must change together.
 */
#include "formats/page/page_reports.hpp"

#include "formats/roll/markup_text.hpp"

namespace nuvor {

namespace {

// The word serves both as printed text and as a class name, which the style sheet and the script's
// markReports() match. A value outside the three kinds comes out as a note.
std::string_view kind_word(ReportListener::Kind kind) {
  switch (kind) {
    case ReportListener::Kind::kError:
      return "error";
    case ReportListener::Kind::kWarning:
      return "warning";
    case ReportListener::Kind::kNote:
      break;
  }
  return "note";
}

}  // namespace

void PageReports::reported(Kind kind, SourcePlace at, std::string_view words) {
  // Counted ahead of the limit, so errors() includes errors that were not kept.
  if (kind == Kind::kError) ++errors_;
  if (kept_.size() >= kMostKept) {
    ++left_out_;
    return;
  }
  // The words are copied because the view may not outlive the call.
  kept_.push_back({kind, at, std::string(words)});
}

void PageReports::write(TextWriter& out) const {
  if (kept_.empty()) return;
  out.write("<ol class=\"reports\">\n");
  for (const Report& report : kept_) {
    const std::string_view kind = kind_word(report.kind);
    out.write("<li class=\"report ");
    out.write(kind);
    out.write("\" data-line=\"");
    out.write_int(report.at.line);
    out.write("\" data-column=\"");
    out.write_int(report.at.column);
    // The bare words go in an attribute of their own, so that the script can show them under the
    // line without taking the file name and place off the printed text.
    out.write("\" data-words=\"");
    write_markup_text(out, report.words);
    out.write("\">");
    // The line as nvs2mid prints it: "FILE:LINE:COL: error: WORDS".
    write_markup_text(out, file_name_);
    out.put(':');
    if (report.at.line > 0) {
      out.write_int(report.at.line);
      out.put(':');
      if (report.at.column > 0) {
        out.write_int(report.at.column);
        out.put(':');
      }
    }
    out.put(' ');
    out.write(kind);
    out.write(": ");
    write_markup_text(out, report.words);
    out.write("</li>\n");
  }
  // With 203 reports, 200 are listed and this adds "and 3 more reports".
  if (left_out_ > 0) {
    out.write("<li class=\"more\">and ");
    out.write_int(left_out_);
    out.write(left_out_ == 1 ? " more report</li>\n" : " more reports</li>\n");
  }
  out.write("</ol>\n");
}

}  // namespace nuvor
