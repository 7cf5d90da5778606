// Notes, rests, chords and sequences turned into note, pause and bar lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "support/listing_lines.hpp"

namespace {

using namespace nuvor::testing;

TEST(NoteChordWorked, TypicalLine) {
  expect_case({"T100 L4 C E (CEG)2 |",
               {tempo_line(100), note_line(60, 48, 42), note_line(64, 48, 42), note_line(60, 0, 84),
                note_line(64, 0, 84), note_line(67, 96, 84), bar_line(2, 192)}});
}

TEST(NoteChordWorked, ChordOverRhythmListWithBarMarkAndRest) {
  // E2 is 96 ticks; the list holds 96, a bar mark, 24, a rest of 24 and 72,
  // so the bar mark closes 96 + 96 = 192 ticks and 120 follow it.
  expect_case({"E2 (CEG)[C2 | C8 R8 C4.] |",
               {
                   note_line(64, 96, 84),
                   note_line(60, 0, 84),
                   note_line(64, 0, 84),
                   note_line(67, 96, 84),
                   bar_line(2, 192),
                   note_line(60, 0, 21),
                   note_line(64, 0, 21),
                   note_line(67, 24, 21),
                   pause_line(24),
                   note_line(60, 0, 63),
                   note_line(64, 0, 63),
                   note_line(67, 72, 63),
                   bar_line(3, 120),
               }});
}

TEST(NoteChordEmission, NotesRestsAndChords) {
  const std::vector<ListingCase> cases = {
      {"C", {note_line(60, 24, 21)}},
      {"R", {pause_line(24)}},
      {"P4", {pause_line(48)}},
      {"R.", {pause_line(36)}},
      {"(CEG)4", {note_line(60, 0, 42), note_line(64, 0, 42), note_line(67, 48, 42)}},
      {"(CE)4^", {note_line(60, 0, 54), note_line(64, 48, 54)}},
      // Trailing rests are dropped, rests elsewhere skipped: the step goes to
      // the last sounding tone.
      {"(C R)4", {note_line(60, 48, 42)}},
      {"(R C)4", {note_line(60, 48, 42)}},
      {"(C R E)4", {note_line(60, 0, 42), note_line(64, 48, 42)}},
      {"(R C R)4", {note_line(60, 48, 42)}},
      {"(C E R R)4", {note_line(60, 0, 42), note_line(64, 48, 42)}},
      // A chord of rests is one pause line.
      {"(R R)4", {pause_line(48)}},
      // A rest entry stands for the whole chord.
      {"(CE)[R4]", {pause_line(48)}},
      {"(CEG)[C8 R8]",
       {note_line(60, 0, 21), note_line(64, 0, 21), note_line(67, 24, 21), pause_line(24)}},
      {"R[C4 C4]", {pause_line(48), pause_line(48)}},
      // A rejected number leaves no tone: nothing is written, the bar still counts.
      {"K12 4 |", {bar_line(2, 48)}, "Illegal KEY # line 1.\n"},
      {"K12[C4 R4] |", {pause_line(48), bar_line(2, 96)}, "Illegal KEY # line 1.\n"},
      // Chords accumulate the bar like single notes.
      {"(CE)4 C4 |",
       {note_line(60, 0, 42), note_line(64, 48, 42), note_line(60, 48, 42), bar_line(2, 96)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(NoteChordSequence, TonesTakeTheLengthsInTurn) {
  const std::vector<ListingCase> cases = {
      // A sequence gate is one tick longer than a chord's: 24 * 7 / 8 + 1.
      {"(CEG)*8 |",
       {note_line(60, 24, 22), note_line(64, 24, 22), note_line(67, 24, 22), bar_line(2, 24)}},
      {"(CE)*[C8 C8 C4] |",
       {note_line(60, 24, 22), note_line(64, 24, 22), note_line(60, 48, 43), note_line(64, 24, 22),
        note_line(60, 24, 22), note_line(64, 48, 43), bar_line(2, 96)}},
      // A rest entry does not use up a tone.
      {"(CE)*[C8 R8]",
       {note_line(60, 24, 22), pause_line(24), note_line(64, 24, 22), pause_line(24)}},
      // Bar marks are passed over without a bar line; the list's ticks count once.
      {"C*[C8 | C8] |", {note_line(60, 24, 22), note_line(60, 24, 22), bar_line(2, 48)}},
      // One tone, three lengths: three events.
      {"C*[D8 E8 F4]", {note_line(60, 24, 22), note_line(60, 24, 22), note_line(60, 48, 43)}},
      // A rest among the tones is a pause line of its length.
      {"(C R E)*8", {note_line(60, 24, 22), pause_line(24), note_line(64, 24, 22)}},
      {"R*4", {pause_line(48)}},
      // A pending tone is the first member.
      {"_C D*4 |", {note_line(60, 48, 43), note_line(62, 48, 43), bar_line(2, 48)}},
      {"Q0 C*8", {note_line(60, 24, 1)}},
      {"C*8^", {note_line(60, 24, 28)}},
      {"C*", {note_line(60, 24, 22)}},
      // After a sequence the buffers are empty: the next note is on its own.
      {"(CE)*8 G4", {note_line(60, 24, 22), note_line(64, 24, 22), note_line(67, 48, 42)}},
  };
  for (const auto& c : cases) expect_case(c);
}

// Sequences whose loop could otherwise never end, or would read entries
// no note has written.
TEST(NoteChordSequence, DegenerateSequencesEnd) {
  const std::vector<ListingCase> cases = {
      // No sounding length: the pause lines of one pass.
      {"C*[R8 R8] |", {pause_line(24), pause_line(24), bar_line(2, 48)}},
      {"C*[R8 | R4]", {pause_line(24), pause_line(48)}},
      {"(CE)*[R8]", {pause_line(24)}},
      {"C*[|]", {}},
      // No lengths at all: nothing, even after notes that left entries behind.
      {"C*[]", {}},
      {"R4 C*[] D", {pause_line(48), note_line(62, 24, 21)}},
      // No pending tone: only the rest entries of one pass.
      {"K12*8", {}, "Illegal KEY # line 1.\n"},
      {"K12*[C8 R8]", {pause_line(24)}, "Illegal KEY # line 1.\n"},
      {"K12*[R8 C4 R4] |",
       {pause_line(24), pause_line(48), bar_line(2, 120)},
       "Illegal KEY # line 1.\n"},
  };
  for (const auto& c : cases) expect_case(c);
}

}  // namespace
