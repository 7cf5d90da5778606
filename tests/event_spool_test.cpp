// The event spool hands back every event in order: a listing written from
// the spool's replay is the listing written while compiling.
#include "events/event_spool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "core/fanout_sink.hpp"
#include "formats/listing/listing_writer.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor {
namespace {

// Compiles into a spool, then lets the spool feed a listing writer. Comparing the result with
// compile_text's listing shows whether an event was lost, changed or moved. The console text is
// discarded, and a failed replay fails the test but still returns what was written.
std::string listing_through_spool(const std::string& source) {
  EventSpool spool;
  NullSink console_sink;
  TextWriter console(console_sink);
  compile(source, spool, console, CompileSettings{});
  std::string listing;
  StringSink sink(listing);
  {
    // The writers end with this block, before the string they fill is returned.
    TextWriter text(sink);
    ListingWriter writer(text);
    EXPECT_TRUE(spool.replay(writer));
  }
  return listing;
}

TEST(EventSpool, ReplaysEveryEventInOrder) {
  const std::string long_text(5000, 'w');
  // The last source has numbers above 32767, the most a std::int16_t event field can hold;
  // whatever the compile makes of them must come back from the spool unchanged.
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
  // The D after the long text shows that replay finds the next event again.
  const std::string with_long_text = "C \"" + long_text + "\" D";
  EXPECT_EQ(listing_through_spool(with_long_text), compile_text(with_long_text).listing);
}

TEST(EventSpool, HoldsALongPieceOutsideMemory) {
  std::string source;
  // The > and < cancel out, so the octave doesn't climb from bar to bar. Eight notes and a bar
  // line make 9 events a round, 45000 in all.
  for (int bar = 0; bar < 5000; ++bar) source += "C8 D E F G A B > C < |";
  EXPECT_EQ(listing_through_spool(source), compile_text(source).listing);
}

// Each event's kind with the place it was given, read where `place` points.
class PlaceRecorder final : public EventSink {
 public:
  // Keeps a reference, so each event is recorded with the place as it stands at that moment; the
  // place must outlive the recorder.
  explicit PlaceRecorder(const EventPlace& place) : place_(place) {}
  void note(std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool) override { add("note"); }
  void pause(std::int16_t, std::int16_t) override { add("pause"); }
  void bar(std::int16_t, std::int16_t) override { add("bar"); }
  void key_signature(std::int16_t, bool) override { add("key"); }
  void time_signature(std::int16_t, std::int16_t) override { add("time"); }
  void volume(std::int16_t) override { add("volume"); }
  void tempo(std::int16_t) override { add("tempo"); }
  void quoted_text(std::string_view) override { add("text"); }
  void quoted_text_end() override { add("text end"); }
  void tuplet_begin(std::int16_t, std::int16_t) override { add("tuplet"); }
  void tuplet_end() override { add("tuplet end"); }

  std::vector<std::string> seen;

 private:
  void add(const char* kind) {
    seen.push_back(std::string(kind) + " " + std::to_string(place_.element.line) + ":" +
                   std::to_string(place_.element.column) + " " +
                   std::to_string(place_.length.line) + ":" + std::to_string(place_.length.column));
  }
  const EventPlace& place_;
};

// A spool made with the compile's place gives every event back with the
// place it had while compiling, quoted text (kept in pieces) included.
TEST(EventSpool, GivesEachEventItsPlaceAgain) {
  const std::string source =
      "T100 V80\nC4 D8 {E F G}4 |\n\"" + std::string(3000, 'w') + "\" (CEG)2 @K3 :3/4: R4 C;4 |";
  // Shared by the compile, which gets it through the settings, and by the recorder and the spool,
  // which read it.
  EventPlace live;
  PlaceRecorder while_compiling(live);
  EventSpool spool(&live);
  FanoutSink both{&while_compiling, &spool};
  CompileSettings settings;
  settings.event_place = &live;
  NullSink console_sink;
  TextWriter console(console_sink);
  compile(source, both, console, settings);
  // A separate place, so that nothing left over from the compile can pass for a replayed one.
  EventPlace replayed;
  PlaceRecorder after(replayed);
  ASSERT_TRUE(spool.replay(after, &replayed));
  EXPECT_EQ(after.seen, while_compiling.seen);
  // Two empty lists would also be equal, and the next check needs index 2.
  ASSERT_GT(while_compiling.seen.size(), 10u);
  EXPECT_EQ(while_compiling.seen[2], "note 2:1 2:2");
}

}  // namespace
}  // namespace nuvor
