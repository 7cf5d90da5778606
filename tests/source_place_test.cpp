// Where events and reports stand in the source: the line and column of the
// element that made each event (and of the length that gave its step), and
// of the token or element each report is about, on both engines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "compile/compile.hpp"
#include "core/diagnostics.hpp"
#include "support/both_engines.hpp"

namespace nuvor::testing {
namespace {

// One event as "kind L:C" or, for notes and pauses, "kind L:C/L:C" with the
// length's place, read back from the JSON lines.
std::int64_t number_field(std::string_view line, std::string_view name) {
  const std::string key = "\"" + std::string(name) + "\":";
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return -1;
  return std::stoll(std::string(line.substr(at + key.size())));
}

std::vector<std::string> placed(std::string_view source) {
  const PlacedText fast = compile_placed(source, {.engine = Engine::kFast});
  const PlacedText reference = compile_placed(source, {.engine = Engine::kReference});
  EXPECT_EQ(fast.events, reference.events) << "the engines' places differ";
  std::vector<std::string> events;
  std::string_view rest = fast.events;
  rest.remove_prefix(rest.find('\n') + 1);  // the format line
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(line.size() + 1);
    const std::size_t kind_at = line.find("\"event\":\"") + 9;
    std::string text(line.substr(kind_at, line.find('"', kind_at) - kind_at));
    text += " " + std::to_string(number_field(line, "line")) + ":" +
            std::to_string(number_field(line, "column"));
    if (number_field(line, "length_line") >= 0) {
      text += "/" + std::to_string(number_field(line, "length_line")) + ":" +
              std::to_string(number_field(line, "length_column"));
    }
    events.push_back(text);
  }
  return events;
}

struct PlaceCase {
  const char* name;
  std::string source;
  std::vector<std::string> events;
};

class EventPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(EventPlaces, EveryEventNamesItsElement) {
  EXPECT_EQ(placed(GetParam().source), GetParam().events);
}

std::string long_line() {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "C ";
  return text + "D4";
}
std::vector<std::string> long_line_events() {
  std::vector<std::string> events;
  for (int i = 0; i < 5000; ++i) {
    const std::string at = "1:" + std::to_string(2 * i + 1);
    events.push_back("note " + at + "/" + at);
  }
  events.push_back("note 1:10001/1:10002");
  return events;
}

INSTANTIATE_TEST_SUITE_P(
    Elements, EventPlaces,
    ::testing::Values(
        // A note without a length takes its step from its letter's place.
        PlaceCase{"notes", "C D4 E8.", {"note 1:1/1:1", "note 1:3/1:4", "note 1:6/1:7"}},
        PlaceCase{"rest", "C R4", {"note 1:1/1:1", "pause 1:3/1:4"}},
        PlaceCase{"accidental_and_octave", "C+ > D-4", {"note 1:1/1:1", "note 1:6/1:8"}},
        // A chord's notes stand at their letters; the length after it gives the step.
        PlaceCase{"chord", "(CEG)2", {"note 1:2/1:6", "note 1:3/1:6", "note 1:4/1:6"}},
        PlaceCase{"chord_with_key_number", "(C K72)4", {"note 1:2/1:8", "note 1:4/1:8"}},
        // A rhythm list: the tone plays, each inner note gives a step.
        PlaceCase{"rhythm_list", "A[C4 D8 R8]", {"note 1:1/1:3", "note 1:1/1:6", "pause 1:1/1:9"}},
        PlaceCase{"rhythm_list_bar", "C[D | E]", {"note 1:1/1:3", "bar 1:5", "note 1:1/1:7"}},
        // A sequence pairs its tones with the inner notes of its list in turn.
        PlaceCase{"sequence", "(CE)*[C4D8]", {"note 1:2/1:7", "note 1:3/1:9"}},
        PlaceCase{"sequence_plain_length", "(CE)*4", {"note 1:2/1:6", "note 1:3/1:6"}},
        // A tuplet's tones share the span of the number after its braces.
        PlaceCase{"tuplet", "{CDE}4", {"note 1:2/1:6", "note 1:3/1:6", "note 1:4/1:6"}},
        PlaceCase{"directives",
                  "T120 V10 :2/4: :#2: @V99 |",
                  {"tempo 1:1", "volume 1:6", "time 1:10", "key 1:16", "volume 1:21", "bar 1:26"}},
        PlaceCase{"quoted_text", "C \"la\" D", {"text 1:3", "note 1:1/1:1", "note 1:8/1:8"}},
        // Lines count from 1, blank lines too; a tab is one column.
        PlaceCase{"lines",
                  "C\nD\n\n  E |\n",
                  {"note 1:1/1:1", "note 2:1/2:1", "note 4:3/4:3", "bar 4:5"}},
        PlaceCase{"tab", "\tC\t\tD4", {"note 1:2/1:2", "note 1:5/1:6"}},
        // A UTF-8 sequence is one column; a carriage return none.
        PlaceCase{"utf8_in_text", "\"h\xC3\xA9llo\" C", {"text 1:1", "note 1:9/1:9"}},
        PlaceCase{"crlf", "C\r\nD\r\n", {"note 1:1/1:1", "note 2:1/2:1"}},
        PlaceCase{"text_over_lines", "\"a\nbc\" D", {"text 1:1", "note 2:5/2:5"}},
        PlaceCase{"long_line", long_line(), long_line_events()}),
    [](const auto& info) { return std::string(info.param.name); });

// The reports, as "kind L:C what" (and "open B L:C" for a bracket still open).
class RecordedDiagnostics final : public Diagnostics {
 public:
  void warning(DiagnosticId what, SourcePlace at) override {
    lines.push_back("warning " + place(at) + " " + std::string(diagnostic_info(what).text));
  }
  void syntax_error(SourcePlace at, std::string_view found, std::span<const std::string_view>,
                    OpenBracket open) override {
    std::string text = "error " + place(at) + " " + std::string(found);
    if (open.bracket != 0) text += std::string(" open ") + open.bracket + " " + place(open.at);
    lines.push_back(text);
  }
  static std::string place(SourcePlace at) {
    return std::to_string(at.line) + ":" + std::to_string(at.column);
  }
  std::vector<std::string> lines;
};

std::vector<std::string> reports(std::string_view source, Engine engine) {
  RecordedDiagnostics diagnostics;
  EventPlace place;
  CompileSettings settings;
  settings.engine = engine;
  settings.diagnostics = &diagnostics;
  settings.event_place = &place;
  std::string listing;
  std::string console;
  StringSink listing_sink(listing);
  StringSink console_sink(console);
  TextWriter listing_out(listing_sink);
  TextWriter console_out(console_sink);
  ListingWriter writer(listing_out);
  compile(source, writer, console_out, settings);
  return diagnostics.lines;
}

struct ReportCase {
  const char* name;
  std::string source;
  std::vector<std::string> reports;
};

class ReportPlaces : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportPlaces, EveryReportNamesWhereItArose) {
  const std::vector<std::string> fast = reports(GetParam().source, Engine::kFast);
  EXPECT_EQ(fast, reports(GetParam().source, Engine::kReference));
  EXPECT_EQ(fast, GetParam().reports);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportPlaces,
    ::testing::Values(
        ReportCase{"error_at_line_start", "C\nH D", {"error 2:1 H"}},
        ReportCase{"error_mid_line", "C H D", {"error 1:3 H"}},
        ReportCase{"error_at_line_end", "C D H\nE", {"error 1:5 H"}},
        // A number's line feed is read with the next token, which is where
        // the error stands.
        ReportCase{"error_after_number_on_next_line", "V10\n  )", {"error 2:3 )"}},
        ReportCase{"missing_number_at_end", "C V", {"error 1:4 EOF"}},
        ReportCase{"unclosed_chord", "C (DE\n", {"error 2:1 EOF open ( 1:3"}},
        ReportCase{"unclosed_rhythm_list", "C[D E", {"error 1:6 EOF open [ 1:2"}},
        // The innermost bracket still open is named.
        ReportCase{"unclosed_chord_in_tuplet", "{C (D | E)}4", {"error 1:7 | open ( 1:4"}},
        // After the first error the tuplet is read on its own; once its
        // brace has closed, nothing is open any more.
        ReportCase{"tuplet_in_chord", "({C})", {"error 1:2 { open ( 1:1", "error 1:5 )"}},
        ReportCase{"tab_before_error", "\t\tH", {"error 1:3 H"}},
        ReportCase{"utf8_before_error", "\"\xC3\xA9\" H", {"error 1:5 H"}},
        ReportCase{"non_ascii_token", "C \xC3\xA9 D", {"error 1:3 \xC3"}},
        ReportCase{"illegal_length", "C4 D0", {"warning 1:5 Illegal Length"}},
        ReportCase{"illegal_key", "C K200", {"warning 1:3 Illegal KEY #"}},
        ReportCase{"octave_too_high", "C\n O11", {"warning 2:2 Octarb Too High."}},
        ReportCase{"unclosed_quote", "C\n  \"abc", {"warning 2:3 Unclosed Quote"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvor::testing
