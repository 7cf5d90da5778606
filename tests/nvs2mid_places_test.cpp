// nvs2mid's outputs that point back into the source: the events as JSON
// lines against the listing, the messages as compilers lay them out, the
// piano roll's notes, and the page played in headless chromium.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/compiler_diagnostics.hpp"
#include "io/text_writer.hpp"
#include "support/listing_lines.hpp"
#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

// One flat JSON object: each field's value as text (strings unescaped).
using Fields = std::map<std::string, std::string>;

std::string json_string(std::string_view text, std::size_t& at) {
  std::string value;
  for (++at; text[at] != '"'; ++at) {
    if (text[at] != '\\') {
      value += text[at];
      continue;
    }
    const char escaped = text[++at];
    if (escaped == 'u') {
      value += static_cast<char>(std::stoi(std::string(text.substr(at + 1, 4)), nullptr, 16));
      at += 4;
    } else {
      value += escaped;  // \" and \\ are all the writer makes besides \u
    }
  }
  ++at;
  return value;
}

Fields json_fields(std::string_view line) {
  Fields fields;
  std::size_t at = 1;  // after '{'
  while (at < line.size() && line[at] != '}') {
    const std::string name = json_string(line, at);
    ++at;  // ':'
    std::string value;
    if (line[at] == '"') {
      value = json_string(line, at);
    } else {
      while (line[at] != ',' && line[at] != '}') value += line[at++];
    }
    fields[name] = value;
    if (line[at] == ',') ++at;
  }
  return fields;
}

std::vector<Fields> json_lines(std::string_view text) {
  std::vector<Fields> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(json_fields(line));
  }
  return lines;
}

int number(const Fields& f, const std::string& name) {
  return std::stoi(f.at(name));
}

ProcessResult nvs2mid(const TempDir& dir, std::vector<std::string> args,
                      std::map<std::string, std::optional<std::string>> env = {}) {
  return run_in_dir(dir.path(), NVS2MID_BINARY, std::move(args), std::move(env));
}

std::string example(const std::string& name) {
  return *read_file(std::filesystem::path(NUVOR_SOURCE_DIR) / "examples" / name);
}

// A piece with every kind of event, quoted text among them.
const std::string kEverything =
    "\"A piece\n\tin two lines\" T90 :3/4: :#1: V12 L8 C D4. (EG)4 |\n"
    "R4 F[C C8 | C8] {CDE}4 @V100 (C E)*[C C] :-2: B- K60 |";

// Every JSON event read back as the listing line it stands for: the same
// events in the same order with the same numbers. Each event's tick is the
// sum of the steps before it, and its seconds follow from those steps at
// the tempo in force.
void expect_events_match_listing(const std::string& source) {
  TempDir dir("places");
  dir.write("piece.NVS", source);
  const ProcessResult run = nvs2mid(dir, {"-q", "piece", "-o", "piece.json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Fields> events = json_lines(*read_file(dir / "piece.json"));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().at("format"), "nuvor-events");
  EXPECT_EQ(number(events.front(), "whole_ticks"), 192);

  std::vector<std::string> lines;
  std::int64_t tick = 0;
  double seconds = 0;
  int tempo = 120;
  for (std::size_t i = 1; i < events.size(); ++i) {
    const Fields& e = events[i];
    const std::string& kind = e.at("event");
    EXPECT_EQ(std::stoll(e.at("tick")), tick) << "event " << i;
    EXPECT_NEAR(std::stod(e.at("seconds")), seconds, 1e-5) << "event " << i;
    EXPECT_GE(number(e, "line"), 1) << "event " << i;
    EXPECT_GE(number(e, "column"), 1) << "event " << i;
    int step = 0;
    if (kind == "note") {
      step = number(e, "step");
      lines.push_back(named_note_line(
          number(e, "note"), step, number(e, "gate"), number(e, "velocity"),
          e.at("name").substr(0, e.at("name").find_first_of("-0123456789")),
          std::stoi(e.at("name").substr(e.at("name").find_first_of("-0123456789")))));
    } else if (kind == "pause") {
      step = number(e, "step");
      lines.push_back(pause_line(step, number(e, "gate")));
    } else if (kind == "bar") {
      lines.push_back(bar_line(number(e, "bar"), number(e, "ticks")));
    } else if (kind == "key") {
      lines.push_back(e.at("sharps") == "true" ? sharps_line(number(e, "count"))
                                               : flats_line(number(e, "count")));
    } else if (kind == "time") {
      lines.push_back(time_line(number(e, "numerator"), number(e, "denominator")));
    } else if (kind == "volume") {
      lines.push_back(volume_line(number(e, "velocity")));
    } else if (kind == "tempo") {
      lines.push_back(tempo_line(number(e, "tempo")));
      if (number(e, "tempo") >= 4) tempo = number(e, "tempo");
    } else if (kind == "text") {
      lines.push_back(e.at("text"));
    } else {
      ADD_FAILURE() << "unknown event " << kind;
    }
    if (step > 0) {
      tick += step;
      seconds += step * 240.0 / (192.0 * tempo);
    }
  }
  EXPECT_EQ(listing(lines), compile_both(source).listing);
}

TEST(EventsJson, EveryEventInOrderWithTheListingsNumbers) {
  expect_events_match_listing(kEverything);
  for (const char* name : {"morning_walk.NVS", "rain_waltz.NVS", "scales.NVS"}) {
    SCOPED_TRACE(name);
    expect_events_match_listing(example(name));
  }
}

TEST(EventsJson, PlacesPointAtTheElements) {
  TempDir dir("places");
  dir.write("p.NVS", "T90 C4\n  (EG)8 |");
  ASSERT_EQ(nvs2mid(dir, {"-q", "p", "-o", "p.json"}).exit_code, 0);
  const std::vector<Fields> events = json_lines(*read_file(dir / "p.json"));
  std::vector<std::string> places;
  for (std::size_t i = 1; i < events.size(); ++i) {
    std::string place =
        events[i].at("event") + " " + events[i].at("line") + ":" + events[i].at("column");
    if (events[i].count("length_line") != 0) {
      place += "/" + events[i].at("length_line") + ":" + events[i].at("length_column");
    }
    places.push_back(place);
  }
  EXPECT_EQ(places, (std::vector<std::string>{"tempo 1:1", "note 1:5/1:6", "note 2:4/2:7",
                                              "note 2:5/2:7", "bar 2:9"}));
}

// A source line as reports show it: a source whose lines are given.
class GivenLines final : public SourceLines {
 public:
  explicit GivenLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool line(std::uint32_t line, std::string& text) override {
    if (line == 0 || line > lines_.size()) return false;
    text = lines_[line - 1];
    return true;
  }

 private:
  std::vector<std::string> lines_;
};

std::string reported(bool color, const std::function<void(CompilerDiagnostics&)>& report) {
  std::string text;
  StringSink sink(text);
  {
    TextWriter out(sink);
    GivenLines lines({"C D4", "\tV H", "(CE"});
    CompilerDiagnostics diagnostics(out, "s.NVS", &lines, color);
    report(diagnostics);
  }
  return text;
}

TEST(CompilerLayout, PlaceThenLineThenCaretUnderTheColumn) {
  const std::string_view expected[] = {"DIGIT"};
  EXPECT_EQ(reported(false,
                     [&](CompilerDiagnostics& d) {
                       d.syntax_error({2, 4}, "H", expected, {});
                       d.warning(DiagnosticId::kIllegalLength, {1, 4});
                     }),
            crlf("s.NVS:2:4: error: the letter H can't stand here; it takes a number\n"
                 "\tV H\n"
                 "\t  ^\n"
                 "s.NVS:1:4: warning: a length number of 0, or one that gives no ticks; the "
                 "length was taken as 1\n"
                 "C D4\n"
                 "   ^\n"));
  // An unclosed chord: the error at the end, then a note where it opened.
  const std::string_view closing[] = {")"};
  EXPECT_EQ(reported(false,
                     [&](CompilerDiagnostics& d) {
                       d.syntax_error({3, 4}, "EOF", closing, {'(', {3, 1}});
                     }),
            crlf("s.NVS:3:4: error: the end of the piece can't stand here; it takes the ) "
                 "that closes the chord\n"
                 "(CE\n"
                 "   ^\n"
                 "s.NVS:3:1: note: the chord ( opened here\n"
                 "(CE\n"
                 "^\n"));
}

TEST(CompilerLayout, ColoursAsCompilersDo) {
  const std::string text = reported(true, [](CompilerDiagnostics& d) {
    d.warning(DiagnosticId::kIllegalKey, {1, 3});
  });
  // Bold place, magenta kind, bold message, green caret, each ended by a reset.
  EXPECT_EQ(text, crlf("\x1b[1ms.NVS:1:3: \x1b[1;35mwarning: \x1b[0m\x1b[1ma key number after K "
                       "must be 13 to 127; that tone is left out\x1b[0m\n"
                       "C D4\n"
                       "  \x1b[1;32m^\x1b[0m\n"));
  const std::string error = reported(true, [](CompilerDiagnostics& d) { d.error({2, 1}, "x"); });
  EXPECT_NE(error.find("\x1b[1;31merror: "), std::string::npos);
}

TEST(CompilerLayout, LongLinesShowAWindowAroundTheColumn) {
  std::string line(300, 'C');
  line[150] = 'H';
  const Excerpt e = excerpt_of(line, 151);
  EXPECT_TRUE(e.line.starts_with("...") && e.line.ends_with("..."));
  EXPECT_EQ(e.line[e.caret_indent.size()], 'H');
  EXPECT_EQ(e.line.size(), 3 + 140 + 3u);
  // A short line is shown whole; a UTF-8 sequence takes one blank.
  const Excerpt utf8 = excerpt_of("\"\xC3\xA9\" H", 5);
  EXPECT_EQ(utf8.line, "\"\xC3\xA9\" H");
  EXPECT_EQ(utf8.caret_indent, "    ");
}

TEST(Nvs2midColor, AutoAlwaysNever) {
  TempDir dir("places");
  dir.write("w.NVS", "K200 C\n");
  const ProcessResult plain = nvs2mid(dir, {"-q", "w"});
  EXPECT_EQ(plain.exit_code, 0);
  // Standard error is a pipe here, so auto writes no colour.
  EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << plain.err;
  EXPECT_EQ(plain.err,
            "w.NVS:1:1: warning: a key number after K must be 13 to 127; that tone is "
            "left out\nK200 C\n^\n");
  const ProcessResult always = nvs2mid(dir, {"-q", "--color=always", "w"});
  EXPECT_NE(always.err.find("\x1b[1;35mwarning: "), std::string::npos) << always.err;
  const ProcessResult always_no_color =
      nvs2mid(dir, {"-q", "--color", "always", "w"}, {{"NO_COLOR", "1"}});
  EXPECT_EQ(always_no_color.err, always.err);
  const ProcessResult never = nvs2mid(dir, {"-q", "--color=never", "w"});
  EXPECT_EQ(never.err, plain.err);
  const ProcessResult wrong = nvs2mid(dir, {"--color=sometimes", "w"});
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_NE(wrong.err.find("--color takes auto, always or never"), std::string::npos);
}

// A run whose outputs show no places compiles without them and, when the
// source has something to report, reads it a second time for the places of
// its reports: the messages are those of a run that keeps places anyway (a
// piano roll) and of one that can't read its source again (standard input).
TEST(Nvs2midReports, SameWithOrWithoutPlacesKeptForTheOutputs) {
  const std::string sources[] = {
      "C D\n  O12 E K7 F\n",   // warnings in the middle of a line
      "T90 (C E\n  G4 | V\n",  // a chord left open, then an error
      "C ) D E F G\n",         // the compile gives up
      "\"open quote\nC D\n",   // a quote never closed
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    TempDir dir("places");
    dir.write("s.NVS", source);
    const ProcessResult midi = nvs2mid(dir, {"-q", "-o", "s.mid", "s.NVS"});
    const ProcessResult roll = nvs2mid(dir, {"-q", "-o", "s.svg", "s.NVS"});
    ProcessOptions piped;
    piped.args = {"-q", "-o", "p.mid", "-"};
    piped.cwd = dir.path();
    piped.stdin_data = source;
    piped.env = {{"DEV", std::nullopt}, {"DBG", std::nullopt}};
    const ProcessResult from_stdin = run_process(NVS2MID_BINARY, piped);
    EXPECT_NE(midi.err, "");
    EXPECT_EQ(midi.exit_code, roll.exit_code);
    std::string roll_err = roll.err;  // the last report names the output
    for (std::size_t at; (at = roll_err.find("s.svg")) != std::string::npos;) {
      roll_err.replace(at, 5, "s.mid");
    }
    EXPECT_EQ(midi.err, roll_err);
    EXPECT_EQ(midi.exit_code, from_stdin.exit_code);
    // Standard input is named "<stdin>" in its reports, and its output p.mid.
    std::string renamed = from_stdin.err;
    for (std::size_t at; (at = renamed.find("<stdin>:")) != std::string::npos;) {
      renamed.replace(at, 8, "s.NVS:");
    }
    for (std::size_t at; (at = renamed.find("p.mid")) != std::string::npos;) {
      renamed.replace(at, 5, "s.mid");
    }
    EXPECT_EQ(midi.err, renamed);
  }
}

TEST(PianoRollPlaces, EachNoteCarriesItsLineAndColumn) {
  TempDir dir("places");
  dir.write("r.NVS", "T60 C4\n (EG)8");
  ASSERT_EQ(nvs2mid(dir, {"-q", "r", "-o", "r.svg"}).exit_code, 0);
  const std::string svg = *read_file(dir / "r.svg");
  // At T60 a quarter lasts a second: C at 0 s, the chord at 1 s. The
  // length after each stands in a column of its own.
  for (const char* shape :
       {"data-line=\"1\" data-column=\"5\" data-length-line=\"1\" "
        "data-length-column=\"6\"><title>C4 velocity 64 at 0:00.000, line 1 column 5 (length: "
        "line 1 column 6)</title>",
        "data-line=\"2\" data-column=\"3\" data-length-line=\"2\" "
        "data-length-column=\"6\"><title>E4 "
        "velocity 64 at 0:01.000, line 2 column 3 (length: line 2 column 6)</title>",
        "data-line=\"2\" data-column=\"4\" data-length-line=\"2\" "
        "data-length-column=\"6\"><title>G4 "
        "velocity 64 at 0:01.000, line 2 column 4 (length: line 2 column 6)</title>"}) {
    EXPECT_NE(svg.find(shape), std::string::npos) << shape;
  }
}

TEST(Page, SelfContainedWithTheTextAndTheEvents) {
  TempDir dir("places");
  dir.write("s.NVS", "\"</script><b>\" C4 |\r\nD\n");
  ASSERT_EQ(nvs2mid(dir, {"-q", "s", "-o", "s.html"}).exit_code, 0);
  const std::string page = *read_file(dir / "s.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\r\n<!-- page written by nvs2mid -->\r\n"));
  // The text cannot close the script early; it is kept line by line, without
  // its carriage returns.
  EXPECT_EQ(page.find("</script><b>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"t\">\"&lt;/script&gt;&lt;b&gt;\" C4 |</span></div>\r\n"
                      "<div class=\"l\" data-line=\"2\"><span class=\"n\">2</span><span "
                      "class=\"t\">D</span>"),
            std::string::npos);
  // No file or address is named for the page to fetch (the browser test
  // also watches what it asks for).
  // A page alone names no sound file and renders none: it sounds its notes
  // itself.
  for (const char* fetches : {"src=", "href=", "url(", "fetch(", "XMLHttpRequest", "import "}) {
    EXPECT_EQ(page.find(fetches), std::string::npos) << fetches;
  }
  EXPECT_EQ(page.find("<audio"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "s.ogg"));
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"s.NVS", "s.html"}));
  dir.write("t.NVS", "C D E |");
  const ProcessResult without =
      nvs2mid(dir, {"-q", "t", "--soundfont", "none.sf2", "-o", "t.html"});
  EXPECT_EQ(without.exit_code, 0) << without.err;
  EXPECT_EQ(without.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "t.ogg"));
  EXPECT_EQ(read_file(dir / "t.html")->find("<audio"), std::string::npos);
  // A sound file asked for in the same run is the one it plays.
  ASSERT_EQ(
      nvs2mid(dir, {"-q", "t", "--soundfont", "none.sf2", "-o", "t.html", "-o", "t.mid"}).exit_code,
      0);
  // An existing page of ours may be replaced; another HTML file may not.
  ASSERT_EQ(nvs2mid(dir, {"-q", "s", "-o", "s.html"}).exit_code, 0);
  dir.write("other.html", "<!DOCTYPE html>\n<p>mine</p>\n");
  EXPECT_EQ(nvs2mid(dir, {"-q", "s", "-o", "other.html"}).exit_code, 1);
}

// The events of a section, read from the JSON lines as "kind numbers".
std::vector<std::string> section_events(const std::string& source, std::vector<std::string> args) {
  TempDir dir("places");
  dir.write("s.NVS", source);
  args.insert(args.begin(), {"-q", "s", "-o", "s.json"});
  const ProcessResult run = nvs2mid(dir, args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> events;
  const std::vector<Fields> lines = json_lines(*read_file(dir / "s.json"));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const Fields& e = lines[i];
    std::string text = e.at("event") + " " + e.at("tick");
    for (const char* field : {"note", "step", "bar", "tempo", "count", "numerator", "velocity"}) {
      if (e.count(field) != 0) text += std::string(" ") + field + "=" + e.at(field);
    }
    events.push_back(text);
  }
  return events;
}

// The section rule against the whole piece: the settings in force where it
// starts, then the events of its bars, counted from its own start; each bar
// line belongs to the bar it closes.
TEST(Section, BarsFromToWithTheSettingsInForce) {
  const std::string piece = "T100 V8 C | :3/4: D :#1: T90 | @V99 E | F |";
  EXPECT_EQ(section_events(piece, {}),
            (std::vector<std::string>{
                "tempo 0 tempo=100", "volume 0 velocity=64", "note 0 note=60 step=24 velocity=64",
                "bar 24 bar=2", "time 24 numerator=3", "note 24 note=62 step=24 velocity=64",
                "key 48 count=1", "tempo 48 tempo=90", "bar 48 bar=3", "volume 48 velocity=99",
                "note 48 note=64 step=24 velocity=99", "bar 72 bar=4",
                "note 72 note=66 step=24 velocity=99", "bar 96 bar=5"}));
  // Bars 2 to 3: bar 2 starts with the tempo and volume of bar 1.
  EXPECT_EQ(
      section_events(piece, {"--from-bar", "2", "--to-bar", "3"}),
      (std::vector<std::string>{"tempo 0 tempo=100", "volume 0 velocity=64", "time 0 numerator=3",
                                "note 0 note=62 step=24 velocity=64", "key 24 count=1",
                                "tempo 24 tempo=90", "bar 24 bar=3", "volume 24 velocity=99",
                                "note 24 note=64 step=24 velocity=99", "bar 48 bar=4"}));
  // From bar 4 on: the last of each setting before it, in the order tempo,
  // key, time, volume.
  EXPECT_EQ(section_events(piece, {"--from-bar", "4"}),
            (std::vector<std::string>{"tempo 0 tempo=90", "key 0 count=1", "time 0 numerator=3",
                                      "volume 0 velocity=99", "note 0 note=66 step=24 velocity=99",
                                      "bar 24 bar=5"}));
  // Up to bar 1 only.
  EXPECT_EQ(section_events(piece, {"--to-bar", "1"}),
            (std::vector<std::string>{"tempo 0 tempo=100", "volume 0 velocity=64",
                                      "note 0 note=60 step=24 velocity=64", "bar 24 bar=2"}));
}

// The MIDI file of a section plays as that part of the whole does: the same
// notes at the same times from the section's start, at the tempo in force.
TEST(Section, MidiFileOfASectionIsThatPartOfTheWhole) {
  TempDir dir("places");
  dir.write("s.NVS", example("rain_waltz.NVS"));
  ASSERT_EQ(nvs2mid(dir, {"-q", "s", "-o", "whole.mid"}).exit_code, 0);
  ASSERT_EQ(
      nvs2mid(dir, {"-q", "s", "--from-bar", "3", "--to-bar", "4", "-o", "part.mid"}).exit_code, 0);
  const MidiCsv whole = read_midi(dir / "whole.mid");
  const MidiCsv part = read_midi(dir / "part.mid");
  ASSERT_EQ(whole.errors, "");
  ASSERT_EQ(part.errors, "");
  // Bars 1 and 2 of the waltz hold 144 ticks each (3/4 at 192 a whole).
  constexpr long kStart = 288;
  constexpr long kEnd = 576;
  std::vector<std::string> expected;
  std::vector<std::string> got;
  std::string tempo_at_start;
  for (const std::string& line : whole.lines) {
    std::istringstream words(line);
    std::string track, time, kind;
    std::getline(words, track, ',');
    std::getline(words, time, ',');
    std::getline(words, kind, ',');
    if (kind == " Tempo" && std::stol(time) <= kStart)
      tempo_at_start = line.substr(line.rfind(','));
    if (kind != " Note_on_c") continue;
    const long t = std::stol(time);
    if (t >= kStart && t < kEnd)
      expected.push_back(std::to_string(t - kStart) +
                         line.substr(line.find(',', line.find(',') + 1)));
  }
  bool tempo_first = false;
  for (const std::string& line : part.lines) {
    std::istringstream words(line);
    std::string track, time, kind;
    std::getline(words, track, ',');
    std::getline(words, time, ',');
    std::getline(words, kind, ',');
    if (kind == " Tempo" && std::stol(time) == 0)
      tempo_first = line.substr(line.rfind(',')) == tempo_at_start;
    if (kind != " Note_on_c") continue;
    got.push_back(std::to_string(std::stol(time)) +
                  line.substr(line.find(',', line.find(',') + 1)));
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(tempo_first);
}

// A section that starts past the end is a mistake of the command line:
// nothing is written, and an output already there stays as it was.
TEST(Section, APastTheEndStartWritesNothing) {
  TempDir dir("places");
  dir.write("s.NVS", "C | D |");  // two bar lines: bars 1 to 3, the last empty
  dir.write("s.json", "kept\n");
  const ProcessResult run =
      nvs2mid(dir, {"-q", "--force", "s", "--from-bar", "9", "-o", "s.json", "-o", "s.mid"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("s.NVS has no bar 9 (it has 3 bars); nothing was written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(read_file(dir / "s.json"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "s.mid"));
}

}  // namespace
}  // namespace nuvor::testing
