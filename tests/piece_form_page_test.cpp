// The text of a page's part that plays a form, as written: its turns with
// where each starts to sound (counted from the bars chosen), and each
// source it reads once under its heading.
#include <gtest/gtest.h>

#include <string>

#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_page.hpp"
#include "support/memory_sources.hpp"

namespace nuvor {
namespace {

using testing::MemorySources;
using testing::Sources;

std::string page_of(std::string_view piece_text, const Sources& sources,
                    const PieceSection& section) {
  const PieceFileResult parsed = parse_piece_file(
      piece_text, "song.piece", [&](const std::string& path) { return sources.contains(path); });
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front());
  std::string page;
  StringSink page_sink(page);
  NullSink nothing;
  {
    TextWriter out(page_sink);
    TextWriter warnings(nothing);
    MemorySources memory(sources, 7);
    EXPECT_EQ(write_piece_page(parsed.piece, memory, out, warnings, 192, section), "");
  }
  std::erase(page, '\r');  // every line feed is written as CR LF
  return page;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PieceFormPage, TheTurnsSayWhereEachStartsAndWhichTextItReads) {
  // A is a bar of four quarters (192 ticks); B two halves from its own source.
  const Sources sources = {{"tune.NVS", "L4 C D E F |\n"}, {"tail.NVS", "L2 G E |\n"}};
  const char* piece = "section A\nsection <B&> tail\nform |: A :| <B&> A\npart tune\n";
  struct Case {
    const char* name;
    PieceSection section;
    const char* turns;
  };
  const Case cases[] = {
      {"the whole piece",
       {},
       "<li data-tick=\"0\" data-text=\"1\" data-pass=\"1\" data-times=\"3\">A</li>\n"
       "<li data-tick=\"192\" data-text=\"1\" data-pass=\"2\" data-times=\"3\">A</li>\n"
       "<li data-tick=\"384\" data-text=\"2\" data-pass=\"1\" "
       "data-times=\"1\">&lt;B&amp;&gt;</li>\n"
       "<li data-tick=\"576\" data-text=\"1\" data-pass=\"3\" data-times=\"3\">A</li>\n"},
      // From bar 3 (B) to its end: the turns before and after sound nothing.
      {"bars 3 to 3",
       {3, 3},
       "<li data-tick=\"-1\" data-text=\"1\" data-pass=\"1\" data-times=\"3\">A</li>\n"
       "<li data-tick=\"-1\" data-text=\"1\" data-pass=\"2\" data-times=\"3\">A</li>\n"
       "<li data-tick=\"0\" data-text=\"2\" data-pass=\"1\" data-times=\"1\">&lt;B&amp;&gt;</li>\n"
       "<li data-tick=\"-1\" data-text=\"1\" data-pass=\"3\" data-times=\"3\">A</li>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = page_of(piece, sources, c.section);
    EXPECT_NE(page.find(std::string("<ol class=\"turns\" hidden>\n") + c.turns + "</ol>\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(count(page, "<div class=\"form-source\">tune.NVS: A</div>"), 1u);
    EXPECT_EQ(count(page, "<div class=\"form-source\">tail.NVS: &lt;B&amp;&gt;</div>"), 1u);
    EXPECT_EQ(count(page, "<div class=\"form-text\""), 2u);
  }
}

}  // namespace
}  // namespace nuvor
