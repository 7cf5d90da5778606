// The MIDI writer holds back the events of one instant until time moves on,
// whatever their size: kilobytes of text at one instant keep the order of
// equal times (note-offs, meta events, note-ons) and the tempo at the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/midi/midi_writer.hpp"
#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::read_midi;
using testing::TempDir;
using testing::track_events;

template <typename Script>
std::vector<std::string> events_of(Script script) {
  std::string body;
  StringSink body_sink(body);
  NullSink warning_sink;
  {
    TextWriter warnings(warning_sink);
    MidiTrackWriter writer(body_sink, warnings, 192);
    script(writer);
    EXPECT_TRUE(writer.finish());
  }
  const auto head = midi_file_head(midi_timing(192), static_cast<std::uint32_t>(body.size()));
  TempDir dir("nvs2mid-held");
  const auto csv = read_midi(dir.write("piece.mid", std::string(head.data(), head.size()) + body));
  EXPECT_EQ(csv.exit_code, 0) << csv.errors;
  return track_events(csv);
}

// Each event reduced to its kind, as midicsv names it.
std::vector<std::string> kinds_of(const std::vector<std::string>& events) {
  std::vector<std::string> kinds;
  for (const std::string& event : events) {
    const auto fields = testing::split_fields(event);
    kinds.push_back(fields.at(1) + " " + fields.at(2));
  }
  return kinds;
}

std::size_t letters_in(const std::vector<std::string>& events) {
  std::size_t count = 0;
  for (const std::string& event : events) {
    if (event.find("Text_t") != std::string::npos) {
      count += static_cast<std::size_t>(std::count(event.begin(), event.end(), 'a'));
    }
  }
  return count;
}

TEST(MidiHeldEvents, TextBeyondTheMemoryHeldKeepsOffsBeforeTextsBeforeOns) {
  // A tie whose gate outlasts its step, with 20000 letters of text where the
  // second note starts: the first note ends there, before every text event.
  const std::string text(20000, 'a');
  const auto events = events_of([&](EventSink& s) {
    s.note(60, 48, 54, 64, false);
    s.quoted_text(text);
    s.quoted_text_end();
    s.note(60, 24, 27, 64, false);
  });
  const auto kinds = kinds_of(events);
  ASSERT_GE(kinds.size(), 5u);
  EXPECT_EQ(kinds[0], "0 Tempo");
  EXPECT_EQ(kinds[1], "0 Note_on_c");
  EXPECT_EQ(kinds[2], "48 Note_off_c");
  std::size_t at = 3;
  while (at < kinds.size() && kinds[at] == "48 Text_t") ++at;
  EXPECT_GE(at, 3u + text.size() / 1024);
  ASSERT_EQ(kinds.size(), at + 2);
  EXPECT_EQ(kinds[at], "48 Note_on_c");
  EXPECT_EQ(kinds[at + 1], "75 Note_off_c");
  EXPECT_EQ(letters_in(events), text.size());
}

TEST(MidiHeldEvents, TempoAfterLongTextAtTheStartReplacesTheDefault) {
  const std::string text(8200, 'a');
  const auto events = events_of([&](EventSink& s) {
    s.quoted_text(text);
    s.quoted_text_end();
    s.tempo(100);
    s.note(60, 24, 21, 64, false);
  });
  for (const std::string& event : events) {
    EXPECT_EQ(event.find("Tempo, 500000"), std::string::npos) << event;
  }
  const auto kinds = kinds_of(events);
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds[kinds.size() - 3], "0 Tempo");
  EXPECT_EQ(events[events.size() - 3], "1, 0, Tempo, 600000");
  EXPECT_EQ(letters_in(events), text.size());
}

TEST(MidiHeldEvents, LongTextAtSeveralInstantsEachStaysAtItsOwn) {
  const std::string text(30000, 'a');
  const auto events = events_of([&](EventSink& s) {
    for (int i = 0; i < 3; ++i) {
      s.quoted_text(text);
      s.quoted_text_end();
      s.note(60, 48, 24, 64, false);
    }
  });
  std::size_t texts_at[3] = {};
  for (const std::string& event : events) {
    const auto fields = testing::split_fields(event);
    if (fields.at(2) == "Text_t") ++texts_at[std::stoi(fields.at(1)) / 48];
  }
  for (std::size_t count : texts_at) EXPECT_EQ(count, (text.size() + 1023) / 1024);
  EXPECT_EQ(letters_in(events), 3 * text.size());
}

}  // namespace
}  // namespace nuvor
