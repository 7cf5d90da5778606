// What a live page is sent: the notes as numbers counted from the note
// before (and only those an edit changed), and the lines of the text that
// changed between two versions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "live/note_table.hpp"
#include "live/shown_lines.hpp"

namespace nuvor {
namespace {

using Numbers = std::vector<std::int64_t>;

TEST(NoteTable, CountsEachNoteFromTheOneBefore) {
  EventPlace place;
  NoteTable table(&place);
  place = {{1, 1}, {1, 2}};  // "C4": the letter, then its length
  table.note(60, 48, 48, 100, false);
  place = {{2, 4}, {}};  // a note with no length of its own, a line further on
  table.note(62, 48, 24, 200, false);
  table.finish();
  // The second: 48 ticks after the first; velocity kept to 127; one line on.
  EXPECT_EQ(table.encoded(), (Numbers{0, 48, 60, 100, 1, 1, 0, 2, 0,  //
                                      48, 24, 62, 127, 1, 4, 0, 0, 0}));
}

TEST(NoteTable, KeepsTheNotesTheRollDraws) {
  NoteTable table(nullptr);
  table.note(60, 24, 96, 100, false);  // struck again after 24 ticks: ends there
  table.note(60, 0, 48, 100, false);   // struck again at the same instant: gives way
  table.note(60, 48, 24, 100, false);
  table.note(64, 0, 0, 100, false);     // no length
  table.note(65, 0, 24, 0, false);      // no velocity
  table.note(128, 24, 24, 100, false);  // past the highest pitch
  table.pause(24, 24);
  table.note(67, 24, 24, 100, false);  // at 120: 96 ticks after the last note kept
  table.finish();
  EXPECT_EQ(table.encoded(), (Numbers{0,  24, 60, 100, 0, 0, 0, 0, 0,  //
                                      24, 24, 60, 100, 0, 0, 0, 0, 0,  //
                                      96, 24, 67, 100, 0, 0, 0, 0, 0}));
}

TEST(NoteTable, PartsMergeInTimeAndOnlyTheFirstGivesTempos) {
  NoteTable table(nullptr);
  table.begin_part(0, 0, true, nullptr);
  table.tempo(3);  // below 4: kept out, as the MIDI file keeps it out
  table.note(60, 96, 96, 100, false);
  table.tempo(90);
  table.note(62, 96, 96, 100, false);
  table.begin_part(1, 12, false, nullptr);
  table.pause(48, 48);
  table.tempo(200);
  table.note(48, 48, 48, 90, false);   // an octave up: 60
  table.note(120, 48, 48, 90, false);  // 132: out of range
  table.finish();
  EXPECT_EQ(table.tempos_json(), "[96,90]");
  EXPECT_EQ(table.encoded(), (Numbers{0,  96, 60, 100, 0, 0, 0, 0, 0,  //
                                      48, 48, 60, 90,  0, 0, 0, 0, 1,  //
                                      48, 96, 62, 100, 0, 0, 0, 0, 0}));
}

TEST(NoteTable, ChangeNamesOnlyTheNotesAnEditTouched) {
  const Numbers a{0, 48, 60, 100, 1, 1, 0, 0, 0};
  const Numbers b{48, 48, 62, 100, 0, 4, 0, 0, 0};
  const Numbers b2{48, 48, 64, 100, 0, 4, 0, 0, 0};
  const Numbers c{48, 24, 65, 100, 0, 7, 0, 0, 0};
  auto join = [](std::initializer_list<Numbers> notes) {
    Numbers all;
    for (const Numbers& note : notes) all.insert(all.end(), note.begin(), note.end());
    return all;
  };
  struct Case {
    Numbers before, after;
    std::string json;
  };
  const Case cases[] = {
      {join({a, b, c}), join({a, b2, c}),
       "{\"from\":1,\"removed\":1,\"notes\":[48,48,64,100,0,4,0,0,0]}"},
      {join({a, b, c}), join({a, c}), "{\"from\":1,\"removed\":1,\"notes\":[]}"},
      {join({a, c}), join({a, b, c}),
       "{\"from\":1,\"removed\":0,\"notes\":[48,48,62,100,0,4,0,0,0]}"},
      {join({a, b}), join({a, b}), "{\"from\":2,\"removed\":0,\"notes\":[]}"},
      {join({a, b}), join({}), "{\"from\":0,\"removed\":2,\"notes\":[]}"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(NoteTable::change_json(&each.before, each.after), each.json);
  }
  EXPECT_EQ(NoteTable::change_json(nullptr, join({a})),
            "{\"from\":0,\"removed\":-1,\"notes\":[0,48,60,100,1,1,0,0,0]}");
}

TEST(ShownLines, AreThePageMarkupOfEachLine) {
  const ShownLines lines("C4 & D4\n\"say\" \\ <b>\nE4");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines.line(0), "C4 &amp; D4");
  EXPECT_EQ(lines.line(1), "\"say\" \\ &lt;b&gt;");
  EXPECT_EQ(ShownLines::change_json(nullptr, lines),
            "{\"from\":0,\"removed\":-1,\"lines\":[\"C4 &amp; D4\",\"\\\"say\\\" \\\\ "
            "&lt;b&gt;\",\"E4\"]}");
}

TEST(ShownLines, ChangeNamesOnlyTheLinesAnEditTouched) {
  struct Case {
    const char* before;
    const char* after;
    std::string json;
  };
  const Case cases[] = {
      {"a\nb\nc\n", "a\nB\nx\nc\n", "{\"from\":1,\"removed\":1,\"lines\":[\"B\",\"x\"]}"},
      {"a\nb\nc\n", "a\nc\n", "{\"from\":1,\"removed\":1,\"lines\":[]}"},
      {"a\nb\n", "a\nb\n", "{\"from\":2,\"removed\":0,\"lines\":[]}"},
      // A line repeated: the first that differs is the one changed.
      {"a\na\na\n", "a\na\n", "{\"from\":2,\"removed\":1,\"lines\":[]}"},
  };
  for (const Case& each : cases) {
    const ShownLines before(each.before);
    const ShownLines after(each.after);
    EXPECT_EQ(ShownLines::change_json(&before, after), each.json) << each.before;
  }
}

}  // namespace
}  // namespace nuvor
