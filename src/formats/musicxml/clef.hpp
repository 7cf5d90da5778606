// The clef of a part, from the range of the notes it sounds.
//
// The middle of the range (halfway between its lowest and highest note)
// picks the clef: from middle C (60) up the treble clef, below it the bass
// clef. A range that sits far from the staff gets an octave clef, whose
// notes are written one or two octaves nearer the staff and sound where
// the clef's 8 or 15 says: a middle from C6 (84) up reads in the treble
// clef an octave up, from C7 (96) two octaves up; a middle below C2 (36)
// reads in the bass clef an octave down, below C1 (24) two octaves down.
// Each octave clef brings the middle back within a few ledger lines of the
// staff. A drum part has the percussion clef.
#pragma once

namespace nuvor::musicxml {

struct Clef {
  char sign = 'G';  // 'G', 'F', or 'P' for percussion
  int line = 2;
  int octave_change = 0;  // -2 to 2
};

// `lowest` > `highest` when the part plays no note: the treble clef.
Clef clef_for_range(int lowest, int highest, bool drums);

}  // namespace nuvor::musicxml
