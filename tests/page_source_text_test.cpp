// The source text as a page shows it: every character of a line becomes one
// character of the page, so that the page finds the columns the compile gave.
#include "formats/page/page_source_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor {
namespace {

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

std::string line(int number, std::string_view text) {
  const std::string n = std::to_string(number);
  return "<div class=\"l\" data-line=\"" + n + "\"><span class=\"n\">" + n +
         "</span><span class=\"t\">" + std::string(text) +
         "</span></div>\r\n";  // the writer ends lines as the listing does
}

// The page's text for `source`, handed over `piece` bytes at a time.
std::string page_text(std::string_view source, std::size_t piece) {
  std::string page;
  StringSink sink(page);
  {
    TextWriter out(sink);
    PageSourceText text(out);
    for (std::size_t at = 0; at < source.size(); at += piece) text.write(source.substr(at, piece));
    text.finish();
  }
  return page;
}

TEST(PageSourceText, OneCharacterOfThePagePerColumn) {
  struct Case {
    const char* name;
    std::string source;
    std::string page;
  };
  const std::string replaced(kFffd);
  const Case cases[] = {
      {"empty", "", ""},
      {"lines", "C D\nE", line(1, "C D") + line(2, "E")},
      {"last_line_feed_opens_no_line", "C\n", line(1, "C")},
      {"blank_lines_keep_their_numbers", "\n\nC\n", line(1, "") + line(2, "") + line(3, "C")},
      {"markup_escaped", "\"a<b&c>\"", line(1, "\"a&lt;b&amp;c&gt;\"")},
      {"tab_kept", "\tC\t\tD", line(1, "\tC\t\tD")},
      {"carriage_returns_are_no_text", "C\r\nD\r\n", line(1, "C") + line(2, "D")},
      {"utf8_copied", "\"h\xC3\xA9 \xE2\x99\xA9 \xF0\x9D\x84\x9E\"",
       line(1, "\"h\xC3\xA9 \xE2\x99\xA9 \xF0\x9D\x84\x9E\"")},
      {"byte_that_starts_nothing",
       "\xFF"
       "C",
       line(1, replaced + "C")},
      {"sequence_cut_short",
       "\xE2\x82"
       "C",
       line(1, replaced + "C")},
      {"lead_byte_then_ascii",
       "\xC3"
       "A",
       line(1, replaced + "A")},
      {"overlong", "\xC0\x80", line(1, replaced)},
      {"surrogate", "\xED\xA0\x80", line(1, replaced)},
      {"too_many_continuations", "\xC3\xA9\xA9\xA9\xA9\xA9", line(1, replaced)},
      // A continuation byte after an ASCII letter belongs to it: one column.
      {"continuation_after_ascii",
       "A\x80"
       "B",
       line(1, replaced + "B")},
      {"continuation_at_line_start_is_no_column",
       "\x80\x80"
       "C",
       line(1, "C")},
      {"control_character",
       "C\x01"
       "D",
       line(1, "C" + replaced + "D")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page_text(c.source, std::string_view::npos), c.page);
    // Cut anywhere, even inside a sequence, the text is the same.
    EXPECT_EQ(page_text(c.source, 1), c.page);
  }
}

}  // namespace
}  // namespace nuvor
