// nvs2mid's playground page: the source goes into the page's text, escaped
// so that nothing in it can end the element that holds it, and names ending
// in .playground.html ask for it.
#include "formats/playground/playground_page.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "io/byte_io.hpp"
#include "outputs/format_registry.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

constexpr std::string_view kEmpty =
    R"(<textarea id="nuvor-initial-source" data-name="song.NVS" hidden></textarea>)";

std::string filled(std::string_view page, std::string_view name, std::string_view source,
                   std::size_t piece = std::string_view::npos, std::string* problem = nullptr) {
  std::string out;
  StringSink sink(out);
  MemorySource bytes(source, piece);
  const std::string said = write_playground_page(page, sink, name, bytes);
  if (problem != nullptr) *problem = said;
  return out;
}

TEST(PlaygroundPage, TheSourceStandsInTheTextEscaped) {
  const std::string page = "<p>before</p>" + std::string(kEmpty) + "<p>after</p>";
  struct Case {
    const char* what;
    std::string_view name;
    std::string_view source;
    const char* textarea;
  };
  const Case cases[] = {
      {"plain", "tune.NVS", "T120 C D E |\n",
       R"(<textarea id="nuvor-initial-source" data-name="tune.NVS" hidden>T120 C D E |
</textarea>)"},
      // A text that would close the element, and the characters that start
      // entities or end the attribute.
      {"markup", "a\"b&<c>.NVS", "\"</textarea><script>x()</script> & more\"",
       R"(<textarea id="nuvor-initial-source" data-name="a&quot;b&amp;&lt;c>.NVS" hidden>&quot;&lt;/textarea>&lt;script>x()&lt;/script> &amp; more&quot;</textarea>)"},
      {"empty", "e.NVS", "",
       R"(<textarea id="nuvor-initial-source" data-name="e.NVS" hidden></textarea>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read a byte at a time as well as whole, so that escaping never
    // depends on where the reads end.
    for (const std::size_t piece : {std::size_t{1}, std::string_view::npos}) {
      EXPECT_EQ(filled(page, c.name, c.source, piece),
                "<p>before</p>" + std::string(c.textarea) + "<p>after</p>");
    }
  }
}

TEST(PlaygroundPage, APageWithoutItsPlaceIsRefused) {
  std::string problem;
  filled("<p>no place</p>", "x.NVS", "C", std::string_view::npos, &problem);
  EXPECT_EQ(problem, "the playground page carried has no place for a source");
}

TEST(PlaygroundPage, NamesEndingInPlaygroundHtmlAskForIt) {
  struct Case {
    const char* name;
    OutputFormat format;
  };
  const Case cases[] = {{"song.playground.html", OutputFormat::kPlayground},
                        {"dir.x/SONG.Playground.HTML", OutputFormat::kPlayground},
                        {"song.html", OutputFormat::kPage},
                        {"song.playground.htm", OutputFormat::kPage},
                        // The extension alone names no file of its own.
                        {".playground.html", OutputFormat::kPage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(format_for_file(c.name), nullptr);
    EXPECT_EQ(format_for_file(c.name)->format, c.format);
  }
  EXPECT_EQ(format_named("playground")->format, OutputFormat::kPlayground);
  const OutputFormatInfo& info = format_info(OutputFormat::kPlayground);
  EXPECT_TRUE(info.looks_like_ours("<!DOCTYPE html>\n<!-- the NUVOR playground -->\n<html>"));
  // nvs2mid's follow-along page is not the playground.
  EXPECT_FALSE(info.looks_like_ours("<!DOCTYPE html>\n<!-- page written by nvs2mid -->\n"));
  EXPECT_FALSE(info.looks_like_ours("<!DOCTYPE html>"));
}

#ifdef NVS2MID_BINARY
// nvs2mid writes the page it carries, or says that it carries none.
TEST(PlaygroundPage, Nvs2midWritesThePageOrSaysItHasNone) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("nuvor-playground-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "tune.NVS") << "T120 C <D |\n";
  testing::ProcessOptions options;
  options.args = {"-q", "tune.NVS", "-o", "tune.playground.html"};
  options.cwd = dir;
  const testing::ProcessResult run = testing::run_process(NVS2MID_BINARY, options);
  const bool written = std::filesystem::exists(dir / "tune.playground.html");
  if (written) {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::ifstream in(dir / "tune.playground.html", std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<!-- the NUVOR playground -->\n"));
    EXPECT_NE(page.find(R"(data-name="tune.NVS" hidden>T120 C &lt;D |)"
                        "\n</textarea>"),
              std::string::npos);
  } else {
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "nvs2mid: this nvs2mid was built without the playground page (make playground, "
              "then build nvs2mid again); can't write tune.playground.html\n");
  }
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace nuvor
