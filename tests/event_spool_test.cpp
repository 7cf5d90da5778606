// The event spool hands back every event in order: a listing written from
// the spool's replay is the listing written while compiling.
#include "output/event_spool.hpp"

#include <gtest/gtest.h>

#include <string>

#include "driver/compile.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "output/listing_writer.hpp"

namespace nuvor {
namespace {

std::string listing_through_spool(const std::string& source) {
  EventSpool spool;
  NullSink console_sink;
  TextWriter console(console_sink);
  compile(source, spool, console, CompileSettings{});
  std::string listing;
  StringSink sink(listing);
  {
    TextWriter text(sink);
    ListingWriter writer(text);
    EXPECT_TRUE(spool.replay(writer));
  }
  return listing;
}

TEST(EventSpool, ReplaysEveryEventInOrder) {
  const std::string long_text(5000, 'w');
  const char* const sources[] = {
      "",
      "T100 TIME 3/4 :#3: V80 C4 D8 E8 | R4 (CEG)2 |",
      "\"a quoted text\" C D \"and another\" E",
      "T-5 V57360 K200 C4 :#65535: Q9 C4 C",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    EXPECT_EQ(listing_through_spool(source), compile_text(source).listing);
  }
  const std::string with_long_text = "C \"" + long_text + "\" D";
  EXPECT_EQ(listing_through_spool(with_long_text), compile_text(with_long_text).listing);
}

TEST(EventSpool, HoldsALongPieceOutsideMemory) {
  std::string source;
  for (int bar = 0; bar < 5000; ++bar) source += "C8 D E F G A B > C < |";
  EXPECT_EQ(listing_through_spool(source), compile_text(source).listing);
}

}  // namespace
}  // namespace nuvor
