// Which repeats of a piece's form its score writes once between repeat
// signs, and which it writes out as they play.
//
// A repeat is written with signs only where every pass reads and plays as
// the form does:
//
// - the whole piece is written (not bars chosen with --from-bar or
//   --to-bar), and every part plays the same form: the same sections under
//   the same signs (a piece whose parts have different forms is written out,
//   since one score has one repeat structure for all its staves);
// - every turn of the repeat is whole bars (score_turns.hpp), the same
//   number of them in every part, so that the repeat bar lines and the
//   ending brackets stand on bar lines of every staff;
// - on every pass the tempo (of the first part, whose tempos the MIDI file
//   plays), key, time signature and dynamics mark in force where each turn
//   starts are those the form gives it: a reader (and a notation program's
//   playback) coming back to the start of the repeat, or going on to the
//   next ending, finds either a mark written there or the same marks in
//   force as the music needs.
//
// Any other repeat is written out, turn by turn, as the form plays.
#pragma once

#include <vector>

#include "piece/piece_file.hpp"
#include "piece/score_form.hpp"
#include "piece/score_turns.hpp"

namespace nuvor {

// Whether every part plays a form, the same one.
bool forms_agree(const Piece& piece);

// For each of `repeats` (of the first part's form), whether it is written
// with signs, given every part's turns (the first part's tempos count).
std::vector<bool> choose_repeats(const std::vector<FormRepeat>& repeats,
                                 const std::vector<std::vector<TurnShape>>& parts);

// The form as the score writes it: the turns `written` orders, each repeat
// sign and ending in `marks` (one for each turn).
PiecePart part_as_written(const PiecePart& part, const std::vector<WrittenTurn>& marks);

}  // namespace nuvor
