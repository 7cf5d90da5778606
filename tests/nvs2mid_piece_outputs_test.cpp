// A piece of several parts written as an event list, a page and a section
// of its bars: the event list read by a strict JSON reader, the page's text
// and reports, and the statuses of every kind of output.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

using nlohmann::json;

// Every line of an event list, each read strictly (a line that is not one
// JSON value throws).
std::vector<json> read_events(const std::filesystem::path& file) {
  std::vector<json> lines;
  std::istringstream in(*read_file(file));
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// The notes of `part`: {tick, seconds} of each.
std::vector<std::pair<long, double>> notes_of(const std::vector<json>& lines, int part) {
  std::vector<std::pair<long, double>> notes;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i]["event"] == "note" && lines[i]["part"] == part) {
      notes.emplace_back(lines[i]["tick"].get<long>(), lines[i]["seconds"].get<double>());
    }
  }
  return notes;
}

// a sets the tempo, 60 quarters a minute: a quarter (48 ticks) lasts a
// second. b has no tempo line of its own and plays at a's.
void write_duo(TempDir& dir) {
  dir.write("a.NVS", "T60 L4 C D E F | G A B C |\n");
  dir.write("b.NVS", "L2 C G | E C |\n");
  dir.write("duo.piece", "piece Duo\npart a\npart b name=Low instrument=Cello\n");
}

TEST(Nvs2midPieceOutputs, EventListNamesEachEventsPartAndSource) {
  TempDir dir("nvs2mid-piece-events");
  write_duo(dir);
  const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "duo.json", "duo.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<json> lines = read_events(dir / "duo.json");
  ASSERT_GT(lines.size(), 1u);
  const json& head = lines.front();
  EXPECT_EQ(head["format"], "nuvor-events");
  EXPECT_EQ(head["version"], 1);
  EXPECT_EQ(head["whole_ticks"], 192);
  ASSERT_EQ(head["parts"].size(), 2u);
  EXPECT_EQ(head["parts"][0]["name"], "a");
  EXPECT_EQ(head["parts"][0]["source"], "a.NVS");
  EXPECT_EQ(head["parts"][1]["name"], "Low");
  EXPECT_EQ(head["parts"][1]["instrument"], "Cello");
  EXPECT_EQ(head["parts"][1]["channel"], 2);
  EXPECT_EQ(head["parts"][1]["drums"], false);

  // Every event says its part and source; the parts come one after another.
  int last_part = 1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const int part = lines[i]["part"].get<int>();
    ASSERT_TRUE(part == 1 || part == 2) << lines[i];
    EXPECT_EQ(lines[i]["source"], part == 1 ? "a.NVS" : "b.NVS");
    EXPECT_GE(part, last_part);
    last_part = part;
  }
  const std::vector<std::pair<long, double>> a = {{0, 0},     {48, 1},    {96, 2},    {144, 3},
                                                  {192, 4.0}, {240, 5.0}, {288, 6.0}, {336, 7.0}};
  EXPECT_EQ(notes_of(lines, 1), a);
  // b starts at the beginning too, its halves two seconds each at a's tempo.
  const std::vector<std::pair<long, double>> b = {{0, 0}, {96, 2}, {192, 4}, {288, 6}};
  EXPECT_EQ(notes_of(lines, 2), b);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i]["part"] != 2 || lines[i]["event"] != "note") continue;
    EXPECT_EQ(lines[i]["line"], 1);
    EXPECT_EQ(lines[i]["column"], 4);  // "L2 C": the C
    break;
  }

  // Without its two fields, part a's events are those of a alone.
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "a.json", "a.NVS"}).exit_code, 0);
  const std::vector<json> alone = read_events(dir / "a.json");
  std::vector<json> first_part;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i]["part"] != 1) continue;
    json event = lines[i];
    event.erase("part");
    event.erase("source");
    first_part.push_back(event);
  }
  EXPECT_EQ(first_part, std::vector<json>(alone.begin() + 1, alone.end()));
}

// A section holds the same bars of every part, each starting with the
// settings in force there (a's tempo, which b plays at).
TEST(Nvs2midPieceOutputs, SectionHoldsTheSameBarsOfEveryPart) {
  TempDir dir("nvs2mid-piece-section");
  write_duo(dir);
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY,
                 {"--from-bar", "2", "--to-bar", "2", "-o", "s.json", "duo.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("2 parts, 1 bar, 0:04"), std::string::npos) << run.err;
  const std::vector<json> lines = read_events(dir / "s.json");
  const std::vector<std::pair<long, double>> a = {{0, 0}, {48, 1}, {96, 2}, {144, 3}};
  EXPECT_EQ(notes_of(lines, 1), a);
  const std::vector<std::pair<long, double>> b = {{0, 0}, {96, 2}};
  EXPECT_EQ(notes_of(lines, 2), b);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i]["part"] != 2 || lines[i]["event"] != "note") continue;
    EXPECT_EQ(lines[i]["column"], 10);  // "L2 C G | E": the E
    break;
  }
}

TEST(Nvs2midPieceOutputs, StatusOfEveryOutputOfAPiece) {
  TempDir dir("nvs2mid-piece-statuses");
  write_duo(dir);
  dir.write("typo.NVS", "C D ) E\n");
  dir.write("faulty.piece", "part a\npart typo\n");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err_has;
  } cases[] = {
      {{"-o", "x.json", "duo.piece"}, 0, "wrote x.json ("},
      {{"-o", "x.html", "duo.piece"}, 0, "wrote x.html ("},
      {{"-o", "x.json", "-o", "x.html", "duo.piece"}, 0, "wrote x.html ("},
      {{"--from-bar", "2", "-o", "s.mid", "duo.piece"}, 0, "2 parts, 1 bar, 0:04"},
      {{"--from-bar", "2", "-o", "s.svg", "duo.piece"}, 0, "wrote s.svg ("},
      {{"--from-bar", "2", "-o", "s.musicxml", "duo.piece"}, 0, "wrote s.musicxml ("},
      {{"--from-bar", "2", "-o", "s.html", "duo.piece"}, 0, "wrote s.html ("},
      {{"--from-bar", "9", "-o", "n.json", "duo.piece"}, 2, "duo.piece has no bar 9"},
      {{"-o", "f.json", "faulty.piece"}, 3, "typo.NVS:1:5: error: ')' can't stand here"},
      {{"-o", "f.html", "faulty.piece"}, 3, "typo.NVS:1:5: error: the compile stopped here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 2]);
    const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY, c.args);
    EXPECT_EQ(run.exit_code, c.status) << run.err;
    EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "n.json"));  // a section past the end writes nothing
  for (const char* page : {"x.html", "s.html", "f.html"})
    EXPECT_TRUE(std::filesystem::exists(dir / page));
}

// The report as the console says it: its first line, from the place on.
std::string console_line(const std::string& err, const std::string& start) {
  const std::size_t at = err.find(start);
  if (at == std::string::npos) return {};
  return err.substr(at, err.find('\n', at) - at);
}

// `text` as it stands in the page's markup.
std::string markup(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

// A page lists what the compile said of each text, in nvs2mid's words,
// item by item with its place, beside the part's text.
TEST(Nvs2midPieceOutputs, PageHoldsEveryPartsTextAndReports) {
  TempDir dir("nvs2mid-piece-page");
  write_duo(dir);
  dir.write("typo.NVS", "C D ) E\n");
  dir.write("faulty.piece", "piece Trio\npart a\npart typo\npart b\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "f.html", "faulty.piece"});
  ASSERT_EQ(run.exit_code, 3) << run.err;
  const std::string page = *read_file(dir / "f.html");
  for (const char* has :
       {"<button type=\"button\" class=\"part-tab p1\" data-part=\"1\" aria-pressed=\"true\">a<",
        "<button type=\"button\" class=\"part-tab p2\" data-part=\"2\" "
        "aria-pressed=\"false\">typo<",
        "<div class=\"part-text\" data-part=\"1\">",
        "<div class=\"part-text\" data-part=\"3\" hidden>",
        "<li class=\"report error\" data-line=\"1\" data-column=\"5\""}) {
    EXPECT_NE(page.find(has), std::string::npos) << has;
  }
  // The report stands in the typo part's text, in the words the console
  // wrote, at the same line and column.
  const std::string said = console_line(run.err, "typo.NVS:1:5: error: ')'");
  ASSERT_FALSE(said.empty()) << run.err;
  const std::size_t text = page.find("<div class=\"part-text\" data-part=\"2\"");
  const std::size_t item = page.find("data-column=\"5\"");
  EXPECT_LT(text, item);
  EXPECT_LT(item, page.find("<div class=\"part-text\" data-part=\"3\""));
  EXPECT_NE(page.find(">" + markup(said) + "</li>"), std::string::npos) << said;

  // A source of one part: its report above its text, as the console wrote it.
  const ProcessResult one = run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "t.html", "typo.NVS"});
  ASSERT_EQ(one.exit_code, 3) << one.err;
  const std::string one_page = *read_file(dir / "t.html");
  const std::string one_said = console_line(one.err, "typo.NVS:1:5: error: ')'");
  ASSERT_FALSE(one_said.empty()) << one.err;
  EXPECT_NE(one_page.find(">" + markup(one_said) + "</li>"), std::string::npos) << one_said;
  EXPECT_EQ(one_page.find("class=\"part-tab"), std::string::npos);

  // A source without reports has no list.
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "a.html", "a.NVS"}).exit_code, 0);
  EXPECT_EQ(read_file(dir / "a.html")->find("class=\"reports\""), std::string::npos);
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
