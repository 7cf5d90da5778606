// The sink that turns the text writers' CR LF back into LF: wherever the
// writes are cut, a carriage return before a line feed goes and every other
// byte stays.
#include "io/line_feed_sink.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "io/byte_io.hpp"

namespace nuvor {
namespace {

TEST(LineFeedSink, DropsReturnsBeforeLineFeedsWhereverTheWritesAreCut) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"}, {"\r\n\r\n", "\n\n"}, {"a\rb\r", "a\rb\r"},
      {"\r\r\n", "\r\n"},       {"no end", "no end"}, {"", ""},
  };
  for (const Case& c : cases) {
    // Every cut into two writes, and one byte a write.
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      std::string got;
      StringSink text(got);
      {
        LineFeedSink sink(text);
        EXPECT_TRUE(sink.write(c.in.data(), cut));
        EXPECT_TRUE(sink.write(c.in.data() + cut, c.in.size() - cut));
      }
      EXPECT_EQ(got, c.out) << c.in << " cut at " << cut;
    }
    std::string got;
    StringSink text(got);
    {
      LineFeedSink sink(text);
      for (char byte : c.in) sink.write(&byte, 1);
    }
    EXPECT_EQ(got, c.out) << c.in << " a byte at a time";
  }
}

}  // namespace
}  // namespace nuvor
