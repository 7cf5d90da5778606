// How the score writes a part's form: the repeats the form holds, found in
// its unrolled turns, and the turns the score writes, in the order it writes
// them, each with the repeat signs and ending brackets around it.
//
// A repeat is written once between repeat bar lines: `|: A B :|` (turns
// A B A B) as A B, a forward repeat at A's first bar and a backward repeat
// at B's last. With endings (`|: A [1 X :| [2 Y`, turns A X A Y) the music
// the passes share is written once and each ending follows it under its
// bracket: A X Y, X's bracket closed with the backward repeat, the last
// ending's left open. A section played twice in a row outside any repeat
// sign (`A A`) is written once between repeat signs as well.
#pragma once

#include <cstddef>
#include <vector>

#include "piece/piece_file.hpp"

namespace nuvor {

// A stretch of the unrolled form that repeat signs can express: the turns
// from `first` on, `body` turns played once for each pass, each pass but a
// plain repeat's second followed by its ending.
struct FormRepeat {
  std::size_t first = 0;
  std::size_t body = 0;
  std::vector<std::size_t> endings;  // the turns of each ending; empty for a plain repeat
  // The turns the repeat covers in the unrolled form.
  std::size_t span() const;
  // The turn of the unrolled form the score reads turn `first + offset` from.
  std::size_t written_copy(std::size_t offset) const;
};

enum class EndingClose { kNone, kStop, kDiscontinue };

// A turn as the score writes it: `turn` indexes the unrolled form.
struct WrittenTurn {
  std::size_t turn = 0;
  bool forward_repeat = false;   // before its first bar
  bool backward_repeat = false;  // after its last bar
  int times = 0;                 // passes of the repeat, written where more than two
  int ending = 0;                // the number of the ending it begins, 0 for none
  int ending_closed = 0;         // the number of the ending its last bar ends
  EndingClose close = EndingClose::kNone;
};

// The repeats of `form`, in order, none inside another.
std::vector<FormRepeat> find_repeats(const std::vector<FormTurn>& form);

// The turns the score writes: each repeat `written[r]` says is written with
// signs, the rest of the form as it plays.
std::vector<WrittenTurn> written_turns(std::size_t turns, const std::vector<FormRepeat>& repeats,
                                       const std::vector<bool>& written);

// For each turn of the unrolled form, the turn the score plays it from.
std::vector<std::size_t> played_from(std::size_t turns, const std::vector<FormRepeat>& repeats,
                                     const std::vector<bool>& written);

}  // namespace nuvor
