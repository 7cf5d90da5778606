// What the playground page is told about a text: the scanner's token
// classes that colour it, the notes and bar lines the roll draws and the
// hover explains, and the reports it underlines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compile/compile.hpp"
#include "core/fanout_sink.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "note_table.hpp"
#include "report_list.hpp"
#include "token_classes.hpp"

namespace nuvor::playground {
namespace {

struct Token {
  int from;
  int to;
  TokenClass kind;
  bool operator==(const Token&) const = default;
};

std::vector<Token> tokens_of(std::string_view text) {
  std::vector<std::int32_t> flat;
  scan_token_classes(text, flat);
  std::vector<Token> tokens;
  for (std::size_t i = 0; i + 2 < flat.size(); i += 3)
    tokens.push_back({flat[i], flat[i + 1], static_cast<TokenClass>(flat[i + 2])});
  return tokens;
}

TEST(PlaygroundTokens, EachByteHasTheScannersClass) {
  using T = TokenClass;
  struct Case {
    const char* what;
    std::string_view text;
    std::vector<Token> tokens;
  };
  const Case cases[] = {
      {"notes, rests, numbers and a bar line",
       "C4 r8 |",
       {{0, 1, T::kNote},
        {1, 2, T::kNumber},
        {3, 4, T::kRest},
        {4, 5, T::kNumber},
        {6, 7, T::kBarLine}}},
      {"lower-case letters and P", "c p", {{0, 1, T::kNote}, {2, 3, T::kRest}}},
      {"a number of several digits, then a directive",
       "T120 V12",
       {{0, 1, T::kDirective}, {1, 4, T::kNumber}, {5, 6, T::kDirective}, {6, 8, T::kNumber}}},
      {"quoted text, quotes included", "\"hi | C\" D", {{0, 8, T::kText}, {9, 10, T::kNote}}},
      // A quote right after quoted text is a token of its own, which the
      // grammar takes nowhere; the next one opens text again, to the end.
      {"a quote after quoted text",
       "\"a\"\"b \"c",
       {{0, 3, T::kText}, {3, 4, T::kUnknown}, {4, 5, T::kNote}, {6, 8, T::kText}}},
      {"chords and rhythm lists",
       "(CE)[C8]",
       {{0, 1, T::kBracket},
        {1, 2, T::kNote},
        {2, 3, T::kNote},
        {3, 4, T::kBracket},
        {4, 5, T::kBracket},
        {5, 6, T::kNote},
        {6, 7, T::kNumber},
        {7, 8, T::kBracket}}},
      {"the marks after a note and an octave mark",
       "C#. >D-",
       {{0, 1, T::kNote},
        {1, 2, T::kAccidental},
        {2, 3, T::kAccidental},
        {4, 5, T::kAccidental},
        {5, 6, T::kNote},
        {6, 7, T::kAccidental}}},
      {"a time signature",
       ":3/4:",
       {{0, 1, T::kPunctuation},
        {1, 2, T::kNumber},
        {2, 3, T::kPunctuation},
        {3, 4, T::kNumber},
        {4, 5, T::kPunctuation}}},
      {"characters the grammar takes nowhere", "X ?", {{0, 1, T::kUnknown}, {2, 3, T::kUnknown}}},
      {"carriage returns and line feeds between tokens",
       "C\r\nD",
       {{0, 1, T::kNote}, {3, 4, T::kNote}}},
      {"Ctrl-Z ends the text", "C\x1A D", {{0, 1, T::kNote}, {1, 4, T::kEnd}}},
      {"a NUL ends the parse", std::string_view("C\0D", 3), {{0, 1, T::kNote}, {1, 3, T::kEnd}}},
      // Offsets count bytes: é takes two.
      {"text beyond ASCII", "\"\xC3\xA9\" C", {{0, 4, T::kText}, {5, 6, T::kNote}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tokens_of(c.text), c.tokens);
  }
}

struct Followed {
  std::vector<std::int32_t> notes;
  std::vector<double> times;
  std::vector<std::int32_t> bars;
  std::vector<double> bar_times;
};

Followed follow(std::string_view source, std::int16_t whole_ticks = 192) {
  EventPlace place;
  NoteTable table(whole_ticks, place);
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  settings.event_place = &place;
  NullSink null_sink;
  TextWriter console(null_sink);
  compile(source, table, console, settings);
  return {table.notes(), table.note_times(), table.bars(), table.bar_times()};
}

std::int32_t field(const Followed& f, std::size_t note, NoteField which) {
  return f.notes[note * kNoteFields + which];
}

TEST(PlaygroundNotes, EachNoteKnowsItsTimeBarBeatAndPlace) {
  // L4: quarters of 48 ticks; at tempo 120 a quarter lasts half a second;
  // the gate of 7 eighths sounds 42 of them. The bar line opens bar 2
  // after two quarters; E is its first beat, on line 2.
  const Followed f = follow("T120 L4 C D |\nE");
  ASSERT_EQ(f.notes.size(), 3u * kNoteFields);
  EXPECT_EQ(field(f, 0, kPitch), 60);
  EXPECT_EQ(field(f, 1, kStartTick), 48);
  EXPECT_EQ(field(f, 1, kStep), 48);
  EXPECT_EQ(field(f, 1, kGate), 42);
  EXPECT_EQ(field(f, 1, kVelocity), 64);
  EXPECT_EQ(field(f, 1, kBar), 1);
  EXPECT_EQ(field(f, 1, kBeatTick), 48);
  EXPECT_EQ(field(f, 1, kBeatTicks), 48);
  EXPECT_EQ(field(f, 1, kLine), 1);
  EXPECT_EQ(field(f, 1, kColumn), 11);
  EXPECT_DOUBLE_EQ(f.times[2 * 1 + kStartMs], 500.0);
  EXPECT_DOUBLE_EQ(f.times[2 * 1 + kEndMs], 500.0 + 437.5);
  EXPECT_EQ(field(f, 2, kBar), 2);
  EXPECT_EQ(field(f, 2, kBeatTick), 0);
  EXPECT_EQ(field(f, 2, kLine), 2);
  EXPECT_EQ(field(f, 2, kColumn), 1);
  ASSERT_EQ(f.bars.size(), 1u * kBarFields);
  EXPECT_EQ(f.bars[kBarTick], 96);
  EXPECT_EQ(f.bars[kBarNumber], 2);
  EXPECT_DOUBLE_EQ(f.bar_times[0], 1000.0);
}

TEST(PlaygroundNotes, BeatsFollowTheTimeSignatureAndTheKeyNamesTheNotes) {
  // Three-eight time: a beat is an eighth, 24 ticks; the second eighth
  // starts beat 2. A key of two sharps names its black keys by sharps.
  const Followed f = follow(":3/8: :2: L8 C F");
  ASSERT_EQ(f.notes.size(), 2u * kNoteFields);
  EXPECT_EQ(field(f, 1, kBeatTicks), 24);
  EXPECT_EQ(field(f, 1, kBeatTick), 24);
  EXPECT_EQ(field(f, 1, kPitch), 66);  // F sharp by the key
  EXPECT_EQ(field(f, 1, kSharpNames), 1);
}

TEST(PlaygroundReports, EachReportKeepsItsPlaceAndNvs2midsWords) {
  EventPlace place;
  ReportList reports("tune.NVS");
  CompileSettings settings;
  settings.event_place = &place;
  settings.diagnostics = &reports;
  NullSink null_sink;
  TextWriter console(null_sink);
  FanoutSink nowhere{};
  const bool accepted = compile("C H", nowhere, console, settings);
  reports.finish(accepted);
  const std::vector<std::int32_t>& r = reports.records();
  ASSERT_EQ(r.size(), 2u * kReportFields);
  EXPECT_EQ(r[kReportLine], 1);
  EXPECT_EQ(r[kReportColumn], 3);
  EXPECT_EQ(r[kReportIsError], 1);
  const std::string first = reports.text().substr(r[kTextFrom], r[kTextTo] - r[kTextFrom]);
  EXPECT_TRUE(first.starts_with("tune.NVS:1:3: error: the letter H can't stand here")) << first;
  // The last word, at the same place, without naming any output.
  const std::string last = reports.text().substr(r[kReportFields + kTextFrom]);
  EXPECT_EQ(last, "tune.NVS:1:3: error: the compile stopped here\n");
  EXPECT_EQ(reports.text().find('\r'), std::string::npos);
}

TEST(PlaygroundReports, ACleanSourceHasNone) {
  ReportList reports("tune.NVS");
  CompileSettings settings;
  settings.diagnostics = &reports;
  NullSink null_sink;
  TextWriter console(null_sink);
  FanoutSink nowhere{};
  reports.finish(compile("C D E |", nowhere, console, settings));
  EXPECT_TRUE(reports.records().empty());
  EXPECT_EQ(reports.text(), "");
}

}  // namespace
}  // namespace nuvor::playground
