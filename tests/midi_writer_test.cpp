// The MIDI writer, fed events directly and read back by midicsv.
#include "formats/midi/midi_writer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::MidiCsv;
using testing::read_midi;
using testing::TempDir;
using testing::track_events;

// The result of one write_midi run, copied out so that a test can check it after the writer and
// its sinks are gone. finished keeps what finish() returned and stays false until then.
struct Written {
  MidiCsv csv;
  std::string warnings;
  bool finished = false;
};

// Runs script against a MidiTrackWriter that writes into memory, puts the file head in front of
// the bytes, and has read_midi read the finished file back. The track goes to memory first because
// the head needs its length in bytes, which is known only once the track is finished.
Written write_midi(std::int16_t whole_ticks, const std::function<void(EventSink&)>& script) {
  std::string body;
  std::string warnings;
  StringSink body_sink(body);
  StringSink warning_sink(warnings);
  Written written;
  {
    // The inner block ends the lives of both writers before body and warnings are read, so the
    // size in the head and the returned warnings are taken after their destructors have run. The
    // sinks are declared outside it because the writers refer to them.
    TextWriter warning_text(warning_sink);
    MidiTrackWriter writer(body_sink, warning_text, whole_ticks);
    script(writer);
    written.finished = writer.finish();
  }
  const auto head =
      midi_file_head(midi_timing(whole_ticks), static_cast<std::uint32_t>(body.size()));
  TempDir dir("nvs2mid-midi");
  const auto file = dir.write("piece.mid", std::string(head.data(), head.size()) + body);
  written.csv = read_midi(file);
  written.warnings = warnings;
  return written;
}

struct Case {
  const char* name;
  std::function<void(EventSink&)> script;
  std::vector<std::string> events;  // midicsv's records of the track
  const char* warning = "";         // a text the warnings must hold ("" for none at all)
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Case. With it a failing parameter is shown by name.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// At 192 ticks per whole note the file has 48 ticks per quarter note, the
// listing's own ticks. Every piece without a tempo at time 0 starts with the
// default tempo of 120 (500000 microseconds per quarter note).
const Case kCases[] = {
    {"chord_starts_together_and_ends_after_its_gate",
     [](EventSink& s) {
       // The arguments used here are note number, step to the next event, gate and velocity. Two
       // steps of 0 keep all three notes at tick 0; only the last moves time on, by 96. Each ends
       // at its own gate, 84.
       s.note(60, 0, 84, 64, false);
       s.note(64, 0, 84, 64, false);
       s.note(67, 96, 84, 64, false);
     },
     {"1, 0, Tempo, 500000", "1, 0, Note_on_c, 0, 60, 64", "1, 0, Note_on_c, 0, 64, 64",
      "1, 0, Note_on_c, 0, 67, 64", "1, 84, Note_off_c, 0, 60, 0", "1, 84, Note_off_c, 0, 64, 0",
      "1, 84, Note_off_c, 0, 67, 0"}},
    {"tie_to_the_same_pitch_ends_the_earlier_note_where_the_next_starts",
     [](EventSink& s) {
       // The gate alone would end the first note at 54, but the same pitch starts again at 48, so
       // its off moves forward to 48. The second note ends at 48 + 42 = 90.
       s.note(60, 48, 54, 64, false);  // gate 9/8 of its step
       s.note(60, 48, 42, 64, false);
     },
     {"1, 0, Tempo, 500000", "1, 0, Note_on_c, 0, 60, 64", "1, 48, Note_off_c, 0, 60, 0",
      "1, 48, Note_on_c, 0, 60, 64", "1, 90, Note_off_c, 0, 60, 0"}},
    {"same_pitch_twice_at_one_instant_sounds_once",
     [](EventSink& s) {
       // The later of the two notes wins: velocity 90 is written, and the 40 leaves no trace, not
       // even an off.
       s.note(60, 0, 42, 40, false);
       s.note(60, 48, 42, 90, false);
     },
     {"1, 0, Tempo, 500000", "1, 0, Note_on_c, 0, 60, 90", "1, 42, Note_off_c, 0, 60, 0"}},
    {"rests_take_their_time_and_write_nothing",
     [](EventSink& s) {
       s.pause(24, 0);
       s.pause(24, 12);  // a tuplet's rest carries a gate; still silent
       s.note(62, 24, 21, 64, false);
     },
     {"1, 0, Tempo, 500000", "1, 48, Note_on_c, 0, 62, 64", "1, 69, Note_off_c, 0, 62, 0"}},
    {"gate_or_velocity_zero_and_negative_values_write_nothing",
     [](EventSink& s) {
       // Silent notes still take their steps: 24 + 24 puts note 64 at tick 48. Its own step of -24
       // must not pull time back, so note 65 would stand at 48 too, but its negative gate keeps it
       // out.
       s.note(60, 24, 0, 64, false);
       s.note(62, 24, 21, 0, false);
       s.note(64, -24, 21, 64, false);  // a negative step counts as 0
       s.note(65, 24, -5, 64, false);
     },
     {"1, 0, Tempo, 500000", "1, 48, Note_on_c, 0, 64, 64", "1, 69, Note_off_c, 0, 64, 0"}},
    {"note_above_127_is_left_out_with_a_warning",
     [](EventSink& s) {
       // The bar call supplies the number named in the warning and moves no time. Note 60 starts
       // at 48 because the two notes left out still take 24 ticks each.
       s.bar(2, 192);
       s.note(132, 24, 21, 64, false);
       s.note(132, 24, 21, 64, false);
       s.note(60, 24, 21, 64, false);
     },
     {"1, 0, Tempo, 500000", "1, 48, Note_on_c, 0, 60, 64", "1, 69, Note_off_c, 0, 60, 0"},
     "note 132 in bar 2 is above 127"},
    {"tempo_at_the_start_replaces_the_default_and_later_ones_follow",
     [](EventSink& s) {
       // Microseconds per quarter note are 60,000,000 / tempo: 100 gives 600000, and 90 gives
       // 666666.67, rounded to 666667.
       s.tempo(100);
       s.note(60, 48, 42, 64, false);
       s.tempo(90);
       s.note(62, 48, 42, 64, false);
     },
     {"1, 0, Tempo, 600000", "1, 0, Note_on_c, 0, 60, 64", "1, 42, Note_off_c, 0, 60, 0",
      "1, 48, Tempo, 666667", "1, 48, Note_on_c, 0, 62, 64", "1, 90, Note_off_c, 0, 62, 0"}},
    {"at_one_time_offs_come_first_then_meta_events_then_ons",
     [](EventSink& s) {
       // Tick 48 holds the off of 60, the tempo and two ons. At 72 the offs of 64 and 67 fall
       // together and are expected lowest number first, although 67 was started first.
       s.note(60, 48, 48, 64, false);
       s.note(67, 0, 24, 64, false);  // a step of 0: the tempo below stands at 48 too
       s.tempo(60);
       s.note(64, 24, 24, 64, false);
     },
     {"1, 0, Tempo, 500000", "1, 0, Note_on_c, 0, 60, 64", "1, 48, Note_off_c, 0, 60, 0",
      "1, 48, Tempo, 1000000", "1, 48, Note_on_c, 0, 67, 64", "1, 48, Note_on_c, 0, 64, 64",
      "1, 72, Note_off_c, 0, 64, 0", "1, 72, Note_off_c, 0, 67, 0"}},
    {"too_slow_tempo_is_left_out",
     [](EventSink& s) {
       // A MIDI tempo has 24 bits, at most 16,777,215 microseconds. Tempo 4 needs 15,000,000 and
       // fits; tempo 3 would need 20,000,000. Tempo 0 has no quotient at all.
       s.tempo(4);
       s.tempo(3);
       s.tempo(0);
     },
     {"1, 0, Tempo, 15000000"},
     "TEMPO 3 left out"},
    {"time_signatures_give_numerator_power_and_clocks_per_beat",
     [](EventSink& s) {
       // The denominator is written as its power of two (4 is 2, 8 is 3, 2 is 1). The clocks are
       // 96 / denominator, as a quarter note has 24: 24, 12 and 48.
       s.time_signature(3, 4);
       s.time_signature(6, 8);
       s.time_signature(2, 2);
     },
     {"1, 0, Tempo, 500000", "1, 0, Time_signature, 3, 2, 24, 8",
      "1, 0, Time_signature, 6, 3, 12, 8", "1, 0, Time_signature, 2, 1, 48, 8"}},
    {"time_signature_whose_denominator_is_no_power_of_two_is_left_out",
     [](EventSink& s) {
       s.time_signature(3, 5);
       s.time_signature(4, 0);
     },
     {"1, 0, Tempo, 500000"},
     "TIME 3/5 left out: the denominator is not a power of two"},
    {"key_signatures_count_sharps_up_and_flats_down",
     [](EventSink& s) {
       // The flag is true for sharps and false for flats, which turn the count negative: 3 flats
       // are written as -3.
       s.key_signature(2, true);
       s.key_signature(3, false);
       s.key_signature(0, true);
       s.key_signature(7, false);
     },
     {"1, 0, Tempo, 500000", "1, 0, Key_signature, 2, \"major\"",
      "1, 0, Key_signature, -3, \"major\"", "1, 0, Key_signature, 0, \"major\"",
      "1, 0, Key_signature, -7, \"major\""}},
    {"key_signature_beyond_seven_is_left_out",
     [](EventSink& s) { s.key_signature(8, true); },
     {"1, 0, Tempo, 500000"},
     "key signature of 8 sharps left out"},
    // ":#65535:" wraps to -1 sharps in the listing: no count below 0 is a key.
    {"key_signature_below_zero_is_left_out_as_no_key",
     [](EventSink& s) {
       // The sign has to be checked before flats are negated: -3 flats would otherwise turn into 3
       // sharps, a key that looks valid.
       s.key_signature(-1, true);
       s.key_signature(-3, false);
     },
     {"1, 0, Tempo, 500000"},
     "key signature of -1 sharps left out: a count below 0 is no key"},
    // V57360 wraps to a velocity of 128 in the listing; MIDI holds 1 to 127.
    {"velocity_above_127_is_written_as_127",
     [](EventSink& s) {
       s.note(60, 48, 42, 128, false);
       s.note(62, 48, 42, 32767, false);
     },
     {"1, 0, Tempo, 500000", "1, 0, Note_on_c, 0, 60, 127", "1, 42, Note_off_c, 0, 60, 0",
      "1, 48, Note_on_c, 0, 62, 127", "1, 90, Note_off_c, 0, 62, 0"}},
    {"empty_quoted_text_gives_no_text_event",
     [](EventSink& s) {
       s.quoted_text("");
       s.quoted_text_end();
       s.note(60, 48, 42, 64, false);
     },
     {"1, 0, Tempo, 500000", "1, 0, Note_on_c, 0, 60, 64", "1, 42, Note_off_c, 0, 60, 0"}},
    {"clocks_per_click_are_one_beat_and_at_least_one",
     [](EventSink& s) {
       // 96 / 16 is 6 clocks. 96 / 64 is 1.5, cut to 1, and 96 / 128 would be cut to 0, so it is
       // raised to 1.
       s.time_signature(3, 16);
       s.time_signature(5, 64);
       s.time_signature(7, 128);
     },
     {"1, 0, Tempo, 500000", "1, 0, Time_signature, 3, 4, 6, 8", "1, 0, Time_signature, 5, 6, 1, 8",
      "1, 0, Time_signature, 7, 7, 1, 8"}},
    {"quoted_text_becomes_one_text_event_where_it_stands",
     [](EventSink& s) {
       // The text arrives in pieces and becomes one event only at quoted_text_end. It stands at
       // tick 48, ahead of the note on of the same tick.
       s.note(60, 48, 42, 64, false);
       s.quoted_text("Rain ");
       s.quoted_text("Waltz");
       s.quoted_text_end();
       s.note(62, 48, 42, 64, false);
     },
     {"1, 0, Tempo, 500000", "1, 0, Note_on_c, 0, 60, 64", "1, 42, Note_off_c, 0, 60, 0",
      "1, 48, Text_t, \"Rain Waltz\"", "1, 48, Note_on_c, 0, 62, 64",
      "1, 90, Note_off_c, 0, 62, 0"}},
};

class MidiWriterCase : public ::testing::TestWithParam<Case> {};

TEST_P(MidiWriterCase, ReadsBackAsExpected) {
  const Case& c = GetParam();
  const Written written = write_midi(192, c.script);
  // These two checks stop the test early, so a failed write or an unreadable file is reported as
  // such and not as a long difference between event lists.
  ASSERT_TRUE(written.finished);
  ASSERT_EQ(written.csv.exit_code, 0) << written.csv.errors;
  EXPECT_EQ(written.csv.errors, "");
  EXPECT_EQ(track_events(written.csv), c.events);
  if (*c.warning == '\0') {
    EXPECT_EQ(written.warnings, "");
  } else {
    EXPECT_NE(written.warnings.find(c.warning), std::string::npos) << written.warnings;
  }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Events, MidiWriterCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No bar call comes first, so the warning names bar 1. Comparing the whole text, not a part of it,
// is what proves that three notes give one warning.
TEST(MidiWriter, HighNoteIsWarnedOnceAndNamed) {
  const Written written = write_midi(192, [](EventSink& s) {
    for (int i = 0; i < 3; ++i) s.note(144, 24, 21, 64, false);
  });
  EXPECT_EQ(written.warnings, std::string("MIDI: note 144 in bar 1 is above 127, left out (and "
                                          "every later one of that number)\r\n"));
}

// The file's ticks per quarter note keep every listing tick whole.
struct Division {
  // scale is the number of file ticks for one listing tick, and ticks_per_quarter is whole_ticks *
  // scale / 4. The scale is the smallest of 1, 2 and 4 that leaves no remainder: 98 / 4 is 24.5,
  // so scale 2 gives 49, while 97 needs scale 4 and gives 97.
  std::int16_t whole_ticks;
  int ticks_per_quarter;
  int scale;
};

class MidiDivision : public ::testing::TestWithParam<Division> {};

TEST_P(MidiDivision, KeepsEveryTickExact) {
  const Division d = GetParam();
  const MidiTiming timing = midi_timing(d.whole_ticks);
  EXPECT_EQ(timing.ticks_per_quarter, d.ticks_per_quarter);
  EXPECT_EQ(timing.scale, d.scale);
  // A note of one tick after a rest of one tick, read back.
  const Written written = write_midi(d.whole_ticks, [](EventSink& s) {
    // One tick is the shortest step and shows any rounding. With 98 ticks per whole note the scale
    // is 2, so the note must start at 2 and end at 4.
    s.pause(1, 0);
    s.note(60, 1, 1, 64, false);
  });
  ASSERT_EQ(written.csv.exit_code, 0) << written.csv.errors;
  EXPECT_EQ(written.csv.lines.front(),
            "0, 0, Header, 0, 1, " + std::to_string(d.ticks_per_quarter));
  const std::string one = std::to_string(d.scale);
  const std::string two = std::to_string(2 * d.scale);
  EXPECT_EQ(track_events(written.csv),
            (std::vector<std::string>{"1, 0, Tempo, 500000", "1, " + one + ", Note_on_c, 0, 60, 64",
                                      "1, " + two + ", Note_off_c, 0, 60, 0"}));
}

INSTANTIATE_TEST_SUITE_P(WholeTicks, MidiDivision,
                         ::testing::Values(Division{192, 48, 1}, Division{96, 24, 1},
                                           Division{1000, 250, 1}, Division{98, 49, 2},
                                           Division{97, 97, 4}, Division{1, 1, 4},
                                           Division{32767, 32767, 4}));

TEST(MidiWriter, TrackEndsAfterAClosingRest) {
  const Written written = write_midi(192, [](EventSink& s) {
    s.note(60, 48, 42, 64, false);
    s.pause(96, 0);
  });
  // midicsv closes its listing with an End_of_file record, so End_track is the last line but one.
  // The rest counts: 48 + 96 = 144, not the 42 where the note ends.
  EXPECT_EQ(written.csv.lines.at(written.csv.lines.size() - 2), "1, 144, End_track");
}

TEST(MidiWriter, SilenceLongerThanOneDeltaStillLandsOnTime) {
  // 10000 rests of 32767 ticks: 327,670,000 ticks, more than the 28 bits
  // (268,435,455) one delta time can hold.
  const Written written = write_midi(192, [](EventSink& s) {
    for (int i = 0; i < 10000; ++i) s.pause(32767, 0);
    s.note(60, 24, 21, 64, false);
  });
  ASSERT_EQ(written.csv.exit_code, 0) << written.csv.errors;
  const auto events = track_events(written.csv);
  // Guards the index size() - 2 below. Only the last two events are compared, which leaves open
  // what the writer puts in between to carry the long wait.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[events.size() - 2], "1, 327670000, Note_on_c, 0, 60, 64");
  EXPECT_EQ(events.back(), "1, 327670021, Note_off_c, 0, 60, 0");
}

TEST(MidiWriter, LongTextIsSplitIntoSeveralEventsWithNothingLost) {
  const std::string text(3000, 'x');
  const Written written = write_midi(192, [&](EventSink& s) {
    s.quoted_text(text);
    s.quoted_text_end();
  });
  ASSERT_EQ(written.csv.exit_code, 0) << written.csv.errors;
  std::size_t total = 0;
  for (const auto& line : track_events(written.csv)) {
    // Counting starts at the quote because the record name Text_t holds an x itself. The sum over
    // all text events must be 3000 wherever the text was cut.
    const auto quote = line.find('"');
    if (line.find("Text_t") != std::string::npos && quote != std::string::npos) {
      total += static_cast<std::size_t>(
          std::count(line.begin() + static_cast<long>(quote), line.end(), 'x'));
    }
  }
  EXPECT_EQ(total, text.size());
}

TEST(MidiWriter, FailedWriteIsReported) {
  class Refusing final : public ByteSink {
   public:
    // Every write fails. note() hands back no result that is checked here, so finish() has to
    // report the failure.
    bool write(const char*, std::size_t) override { return false; }
  } refusing;
  NullSink null_sink;
  TextWriter warnings(null_sink);
  MidiTrackWriter writer(refusing, warnings, 192);
  writer.note(60, 24, 21, 64, false);
  EXPECT_FALSE(writer.finish());
}

}  // namespace
}  // namespace nuvor
