// The piano roll's cursor into the text writer's buffer: numbers and
// hundredths as the roll's attributes write them, line ends as the text
// stream stores them, and nothing lost or reordered where the writer's
// buffer fills up or other writes come between.
#include "formats/roll/markup_cursor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor {
namespace {

template <typename Write>
std::string written(Write write) {
  std::string text;
  StringSink sink(text);
  {
    TextWriter out(sink);
    MarkupCursor cursor(out);
    write(cursor);
  }
  return text;
}

TEST(MarkupCursor, WritesNumbersInDecimal) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {1000, "1000"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written([&](MarkupCursor& m) { m << c.value; }), c.text) << c.value;
  }
}

// Pixels in hundredths: no trailing zeros and no point for a whole pixel.
TEST(MarkupCursor, WritesHundredthsWithoutTrailingZeros) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0"},     {1200, "12"}, {1250, "12.5"}, {1205, "12.05"},
      {7, "0.07"},  {50, "0.5"},  {-50, "-0.5"},  {-1234, "-12.34"},
      {99, "0.99"}, {100, "1"},   {10, "0.1"},    {123456789, "1234567.89"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written([&](MarkupCursor& m) { m.hundredths(c.value); }), c.text) << c.value;
  }
}

TEST(MarkupCursor, EndsLinesAsTheTextStreamDoes) {
  EXPECT_EQ(written([](MarkupCursor& m) {
              m << "<g/>";
              m.end_line();
              m << 'x' << std::string_view("y");
              m.end_line();
            }),
            "<g/>\r\nxy\r\n");
}

// Far more than the writer's buffer holds, in pieces of every length, so
// that the cursor runs out of room at every kind of piece.
TEST(MarkupCursor, KeepsEveryByteInOrderPastTheWritersBuffer) {
  std::string expected;
  const std::string text = written([&](MarkupCursor& m) {
    for (int i = 0; i < 60000; ++i) {
      m << "<rect x=\"" << i << "\" w=\"";
      m.hundredths(i * 7 - 3000);
      m << "\"/>" << std::string_view("abc", static_cast<std::size_t>(i % 4));
      m.end_line();
      const std::int64_t hundredths = i * 7 - 3000;
      std::string pixels = (hundredths < 0 ? "-" : "") + std::to_string(std::abs(hundredths) / 100);
      const int fraction = static_cast<int>(std::abs(hundredths) % 100);
      if (fraction != 0) {
        pixels += '.';
        pixels += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) pixels += static_cast<char>('0' + fraction % 10);
      }
      expected += "<rect x=\"" + std::to_string(i) + "\" w=\"" + pixels + "\"/>" +
                  std::string("abc", static_cast<std::size_t>(i % 4)) + "\r\n";
    }
  });
  ASSERT_EQ(text.size(), expected.size());
  EXPECT_EQ(text, expected);
}

// A text longer than the room the cursor takes at a time comes through whole.
TEST(MarkupCursor, WritesATextLongerThanItsRoom) {
  const std::string long_text(10000, 'n');
  EXPECT_EQ(written([&](MarkupCursor& m) { m << "[" << std::string_view(long_text) << "]"; }),
            "[" + long_text + "]");
}

// What the writer is given after done() follows what the cursor wrote, and
// the cursor may go on after it.
TEST(MarkupCursor, LetsTheWriterGoOnAfterDone) {
  std::string text;
  StringSink sink(text);
  {
    TextWriter out(sink);
    MarkupCursor cursor(out);
    cursor << "<a>";
    cursor.done();
    out.write("name\n");
    cursor << "</a>" << 12;
    cursor.done();
    out.put('\n');
  }
  EXPECT_EQ(text, "<a>name\r\n</a>12\r\n");
}

}  // namespace
}  // namespace nuvor
