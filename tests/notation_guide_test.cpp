// The notation guide (docs/notation.md) shows each element with the listing
// it gives; every one of those examples is compiled here and its listing and
// console compared, so the guide cannot drift from the program. The bundled
// example pieces are checked to write their comments the way the guide says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"
#include "support/guide_examples.hpp"

namespace nuvor::testing {
namespace {

const std::filesystem::path kSourceDir = NUVOR_SOURCE_DIR;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Names the first line that differs, so that a failure reads as "line 3 of
// the listing is this, the guide shows that".
std::string first_difference(const std::string& shown, const std::string& got) {
  const auto a = split_lines(shown);
  const auto b = split_lines(got);
  for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const std::string want = i < a.size() ? "'" + a[i] + "'" : "(no line)";
    const std::string have = i < b.size() ? "'" + b[i] + "'" : "(no line)";
    if (want != have) {
      return "line " + std::to_string(i + 1) + ": the guide shows " + want + ", nuvor writes " +
             have;
    }
  }
  return "the lines agree, but the line ends differ";
}

void expect_example(const GuideExample& example) {
  CompileSettings settings;
  settings.whole_ticks = example.whole_ticks;
  const CompiledText out = compile_both(example.source, settings);
  const std::string name =
      "docs/notation.md:" + std::to_string(example.line) + ": the example\n" + example.source;
  EXPECT_TRUE(out.listing == example.listing)
      << name << "gives another listing: " << first_difference(example.listing, out.listing)
      << "\n--- nuvor writes:\n"
      << out.listing;
  EXPECT_TRUE(out.console == example.console)
      << name << "writes another console text: " << first_difference(example.console, out.console)
      << "\n--- nuvor writes:\n"
      << out.console;
}

TEST(NotationGuide, EveryExampleGivesTheListingItShows) {
  const std::filesystem::path guide = kSourceDir / "docs" / "notation.md";
  ASSERT_TRUE(std::filesystem::exists(guide)) << guide;
  const GuideExamples found = read_guide_examples(read_file(guide));
  for (const auto& problem : found.problems) ADD_FAILURE() << "docs/notation.md " << problem;
  ASSERT_FALSE(found.examples.empty())
      << "no ```nvs example with its ```listing found in " << guide;
  for (const auto& example : found.examples) expect_example(example);
}

// The reader of the guide: blocks pair only when nothing but blank lines
// stands between them, and a block left over is reported, never skipped.
TEST(NotationGuide, ExamplesAreReadFromTheirBlocks) {
  const std::string markdown =
      "Text.\n"
      "```nvs\nC4␍\nD␚\n```\n"
      "\n"
      "```listing\n  60  48  42  64 C 4\n```\n"
      "```console\nwarning\n```\n"
      "```nvs DEV=96\nC\n```\n```listing\n```\n"
      "```sh\nnuvor song\n```\n"
      "```nvs\nE\n```\nprose between\n```listing\nx\n```\n"
      "- in a list:\n"
      "  ```nvs\n  C4\n   D\n\n  ```\n"
      "  ```listing\n    60  48  42  64 C 4\n  ```\n"
      "```sh\n";
  const GuideExamples found = read_guide_examples(markdown);
  ASSERT_EQ(found.examples.size(), 3u);
  EXPECT_EQ(found.examples[0].line, 2);
  EXPECT_EQ(found.examples[0].source, "C4\r\nD\x1a\n");
  EXPECT_EQ(found.examples[0].listing, "  60  48  42  64 C 4\r\n");
  EXPECT_EQ(found.examples[0].console, "warning\r\n");
  EXPECT_EQ(found.examples[0].whole_ticks, 192);
  EXPECT_EQ(found.examples[1].source, "C\n");
  EXPECT_EQ(found.examples[1].listing, "");
  EXPECT_EQ(found.examples[1].console, "");
  EXPECT_EQ(found.examples[1].whole_ticks, 96);
  // Indented blocks lose their fence's indentation, no more.
  EXPECT_EQ(found.examples[2].source, "C4\n D\n\n");
  EXPECT_EQ(found.examples[2].listing, "  60  48  42  64 C 4\r\n");
  const std::vector<std::string> problems = {
      "line 21 (```nvs): no ```listing block right after it",
      "line 25 (```listing): not right after the source block it belongs to",
      "line 37 (```sh): never closed",
  };
  EXPECT_EQ(found.problems, problems);
}

// A comment in a piece is quoted text on lines of its own: it ends with a
// line end inside its quotes and stands where the listing has just finished a
// line. Taking every comment out of such a piece leaves the music as it was,
// and putting the comments' lines back gives the listing again.
struct Commented {
  std::string without_comments;
  std::vector<std::string> comments;
};

Commented take_out_comments(const std::string& source) {
  Commented out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = source.find('"', at);
    if (open == std::string::npos) break;
    const std::size_t close = source.find('"', open + 1);
    if (close == std::string::npos) break;
    const std::string text = source.substr(open + 1, close - open - 1);
    out.without_comments += source.substr(at, open - at) + ' ';
    for (char c : text) {
      if (c == '\n') out.without_comments += '\n';  // keeps the line numbers
    }
    out.comments.push_back(text);
    at = close + 1;
  }
  out.without_comments += source.substr(at);
  return out;
}

TEST(NotationGuide, ExamplePiecesWriteTheirCommentsSafely) {
  const std::filesystem::path dir = kSourceDir / "examples";
  int pieces = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".NVS") continue;
    ++pieces;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string source = read_file(entry.path());
    const CompiledText with = compile_both(source);
    EXPECT_TRUE(with.accepted);
    EXPECT_EQ(with.console, "") << "the piece has warnings or syntax errors";

    const Commented taken = take_out_comments(source);
    EXPECT_FALSE(taken.comments.empty()) << "the piece has no comments";
    std::string rest = with.listing;
    std::size_t from = 0;
    for (const std::string& comment : taken.comments) {
      ASSERT_TRUE(!comment.empty() && comment.back() == '\n')
          << "the comment '" << comment << "' does not end with a line end inside its quotes";
      const std::string stored = crlf(comment);
      const std::size_t found = rest.find(stored, from);
      ASSERT_NE(found, std::string::npos)
          << "the comment '" << comment << "' is not in the listing";
      ASSERT_TRUE(found == 0 || rest.compare(found - 2, 2, "\r\n") == 0)
          << "the comment '" << comment << "' does not start a line of the listing";
      rest.erase(found, stored.size());
      from = found;
    }
    EXPECT_EQ(rest, compile_both(taken.without_comments).listing)
        << "taking the comments out changes the music";
  }
  EXPECT_GT(pieces, 0) << "no example pieces in " << dir;
}

}  // namespace
}  // namespace nuvor::testing
