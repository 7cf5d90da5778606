// The compile's reports for the page: each one written in nvs2mid's words
// (output/compiler_diagnostics.hpp, without the excerpt, which the editor
// shows itself), kept with its place and whether it is an error, so that
// the page underlines it at its line and column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/compiler_diagnostics.hpp"
#include "io/byte_io.hpp"
#include "io/line_feed_sink.hpp"
#include "io/text_writer.hpp"

namespace nuvor::playground {

// The fields of one report record: its place, its kind, and where its
// line stands in text().
enum ReportField : int {
  kReportLine,
  kReportColumn,
  kReportIsError,
  kTextFrom,
  kTextTo,
  kReportFields
};

class ReportList final : public Diagnostics {
 public:
  explicit ReportList(std::string source_name);

  void warning(DiagnosticId what, SourcePlace at) override;
  void syntax_error(SourcePlace at, std::string_view found,
                    std::span<const std::string_view> expected, OpenBracket open) override;
  // After the compile: nvs2mid's last word about a source with syntax
  // errors, as one more error, where the compile stopped.
  void finish(bool accepted);

  const std::vector<std::int32_t>& records() const { return records_; }
  const std::string& text() const { return text_; }

 private:
  void begin();
  void end(SourcePlace at, bool error);

  std::string text_;
  StringSink sink_{text_};
  LineFeedSink lines_{sink_};
  TextWriter out_{lines_};
  CompilerDiagnostics words_;
  std::size_t from_ = 0;
  std::vector<std::int32_t> records_;
};

}  // namespace nuvor::playground
