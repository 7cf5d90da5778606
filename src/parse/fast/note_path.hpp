// The straight paths of plain notes and tones through the parse tables.
//
// Most of a piece is plain notes one after another: a letter, perhaps a
// mark, a length number, a dot and a tie, then the next element; bar lines
// and octave marks; and the letters of chords and tuplets. The tables take a note through about ten
// steps, each a jump chosen at run time, although for a note that starts in one of a few states
// every state on its way is known when the program is built. The parser walks
// these paths with those states as constants: before each step it checks
// that the table takes the same step on the token it holds, and leaves the
// path for the ordinary loop as soon as it would not (two dots, a rhythm
// list, a sequence, the end of a line), in the state the tables have
// reached. Every state and rule below is looked up in the tables; the
// paths only name the rules a plain note is reduced by, in their order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "parse/fast/lookup.hpp"
#include "parse/rules.hpp"

namespace nuvor::parse {

// The one state that lies beneath `state` on the stack whenever `state` is
// on top: the only state that shifts into it or whose goto leads to it. The
// build fails if there is more than one.
constexpr int state_under(int state) {
  int under = -1;
  auto note = [&](int from) {
    if (under != -1 && under != from) throw "more than one state leads here";
    under = from;
  };
  for (int symbol = 0; symbol < kSymbolCount; ++symbol) {
    for (const GotoEntry* entry = goto_list(static_cast<Symbol>(symbol)); entry->from_state != -1;
         ++entry) {
      if (entry->to_state == state) note(entry->from_state);
    }
  }
  for (int from = 0; from < kStateCount; ++from) {
    if (kActionPairs[from].token != 0) continue;
    for (int c = 0; c < kTokenClasses.count; ++c) {
      if (kActionRows[from][c] == state) note(from);
    }
  }
  if (under == -1) throw "no state leads here";
  return under;
}

// The token classes on which `state` takes the step `code`, one bit each.
constexpr std::uint64_t classes_taking(int state, int code) {
  std::uint64_t classes = 0;
  for (int c = 0; c < 64; ++c) {
    if (kStepRows[state][c] == code) classes |= std::uint64_t{1} << c;
  }
  return classes;
}

// One reduction on a path: by `rule`, taken in `state`, with `uncovered` the
// state it uncovers (for an empty rule, `state` itself). `classes` are the
// held tokens' classes on which the table takes it there.
struct PathReduction {
  int rule;
  int state;
  int uncovered;
  std::uint64_t classes;
};

// A path's start state's row sends some tokens onto a path, so no
// reduction on a path may look its step up there.
constexpr bool starts_a_path(int state) {
  for (const PathStart& start : kPathStarts) {
    if (start.state == state) return true;
  }
  return false;
}

constexpr PathReduction reduction(int state, std::string_view rule_text, int uncovered) {
  const int rule = rule_named(rule_text);
  if (kRules[rule].length == 0 && uncovered != state) throw "an empty rule uncovers its own state";
  if (starts_a_path(state)) throw "a path's reduction in a state where a path starts";
  return {rule, state, uncovered, classes_taking(state, rule)};
}

// The state a path's reduction leads to.
constexpr int after(PathReduction r) {
  return kGotoRows[static_cast<int>(kRules[r.rule].lhs)][r.uncovered];
}

// A letter's mark (sharp, flat or natural): the state the mark is shifted
// into, which at once reduces the letter and the mark to a tone, by `rule`.
struct MarkedTone {
  int token;
  int shifted;
  int rule;
};

constexpr MarkedTone marked_tone(int letter_state, int token, std::string_view rule_text) {
  const MarkedTone mark{token, shift_on(letter_state, token), rule_named(rule_text)};
  if (kStepRows[mark.shifted][kNoLookahead] != mark.rule) throw "a mark is not reduced at once";
  if (kShiftedKinds[mark.shifted] != ShiftedToken::kCharacter) throw "a mark is one character";
  if (kRules[mark.rule].length != 2 || kRules[mark.rule].lhs != Symbol::kTone) {
    throw "a mark makes a tone of its letter";
  }
  return mark;
}

template <int kLetter>
struct LetterMarks {
  static constexpr MarkedTone kSharp = marked_tone(kLetter, '#', "tone : TONE #");
  static constexpr MarkedTone kPlus = marked_tone(kLetter, '+', "tone : TONE +");
  static constexpr MarkedTone kFlat = marked_tone(kLetter, '-', "tone : TONE -");
  static constexpr MarkedTone kNatural = marked_tone(kLetter, '=', "tone : TONE =");
};

// A plain note that starts in `kStart` with its letter: its letter, perhaps
// marked, an optional length number and an optional dot, up to the note it
// makes.
template <int kStart>
struct NotePath {
  static constexpr int kLetter = shift_on(kStart, kTone);
  static constexpr PathReduction kToneOfLetter = reduction(kLetter, "tone : TONE", kStart);
  using Marks = LetterMarks<kLetter>;
  static constexpr int kAfterTone = after(kToneOfLetter);
  // A written length number is shifted and reduced at once; without one
  // the empty rule stands for it.
  static constexpr int kNumber = shift_on(kAfterTone, kDigit);
  static constexpr PathReduction kWrittenDigit = reduction(kNumber, "digit : DIGIT", kAfterTone);
  static constexpr PathReduction kNoDigit = reduction(kAfterTone, "digit :", kAfterTone);
  static constexpr int kAfterDigit = after(kWrittenDigit);
  // One dot, or none.
  static constexpr int kDot = shift_on(kAfterDigit, '.');
  static constexpr PathReduction kDotted = reduction(kDot, "leng : digit .", kAfterTone);
  static constexpr PathReduction kUndotted = reduction(kAfterDigit, "leng : digit", kAfterTone);
  static constexpr int kAfterLeng = after(kUndotted);
  static constexpr PathReduction kLength = reduction(kAfterLeng, "length : leng", kAfterTone);
  // Or a tie, which the length's state reduces at once, before the next
  // token is read.
  static constexpr int kTie = shift_on(kAfterLeng, '^');
  static constexpr int kTiedRule = rule_named("length : leng ^");
  static constexpr PathReduction kNote = reduction(after(kLength), "note : tone length", kStart);
  static constexpr int kAfterNote = after(kNote);
  // Entries the path puts on the stacks above those it starts with: the
  // letter and its mark, then the tone, the length number and the dot.
  static constexpr int kRoom = 3;

  // What the path takes for granted beyond the checks it makes as it goes:
  // where a token is read, that a shifted length number or dot is reduced
  // as the path says, and that both ways to a length meet again.
  static_assert(kStepRows[kLetter][kNoLookahead] == kStepRead,
                "note path: the state after a letter reads the next token");
  static_assert(kShiftedKinds[kLetter] == ShiftedToken::kLetter,
                "note path: the state after a letter is shifted into on letters only");
  static_assert(kShiftedKinds[kNumber] == ShiftedToken::kNumber,
                "note path: the state after a length number is shifted into on numbers only");
  static_assert(kShiftedKinds[kDot] == ShiftedToken::kCharacter,
                "note path: the state after a dot is shifted into on characters only");
  static_assert(kStepRows[kNumber][kNoLookahead] == kWrittenDigit.rule,
                "note path: a written length number reduces \"digit : DIGIT\" at once");
  static_assert(after(kNoDigit) == kAfterDigit,
                "note path: \"digit :\" and \"digit : DIGIT\" lead to the same state");
  static_assert(kStepRows[kAfterDigit][kNoLookahead] == kStepRead,
                "note path: the state after a length number reads the next token");
  static_assert(kStepRows[kDot][kNoLookahead] == kStepRead,
                "note path: the state after a dot reads the next token");
  static_assert(after(kDotted) == kAfterLeng,
                "note path: \"leng : digit .\" and \"leng : digit\" lead to the same state");
  static_assert(kShiftedKinds[kTie] == ShiftedToken::kCharacter,
                "note path: the state after a tie is shifted into on characters only");
  static_assert(kStepRows[kTie][kNoLookahead] == kTiedRule,
                "note path: a tie reduces \"length : leng ^\" at once");
  static_assert(goto_of(kRules[kTiedRule].lhs, kAfterTone) == after(kLength),
                "note path: \"length : leng ^\" and \"length : leng\" lead to the same state");
};

// A token that makes an element, or joins a group's tones, on its own (a bar
// line, an octave mark, the opening of a chord or a tuplet): after its shift
// from `kFrom` each state on the way reduces without looking at a token,
// until one that reads. The reductions, and the state each uncovers, follow
// from the tables alone, walked here when the program is built; the states
// beneath `kFrom` are those that always lie there.
struct DefaultChain {
  std::array<PathReduction, 8> steps{};
  int count = 0;
  int room = 0;  // entries the stacks need above the depth the chain starts at
};

constexpr DefaultChain defaults_after_shift(int from, int shifted) {
  DefaultChain chain;
  // The states beneath the one on top, deepest first, as far as known.
  std::array<int, 16> beneath{};
  int known = 0;
  beneath[known++] = from;
  int state = shifted;
  int depth = 1;  // above the start, after the shift
  for (int code = kStepRows[state][kNoLookahead]; code >= 1 && code < kStepRead;
       code = kStepRows[state][kNoLookahead]) {
    const int length = kRules[code].length;
    while (known < length) {  // reach further down
      for (int k = known; k > 0; --k) beneath[k] = beneath[k - 1];
      beneath[0] = state_under(beneath[1]);
      ++known;
    }
    const int uncovered = length == 0 ? state : beneath[known - length];
    if (chain.count == static_cast<int>(chain.steps.size())) throw "too long a chain";
    chain.steps[chain.count++] = {code, state, uncovered, classes_taking(state, code)};
    if (depth > chain.room) chain.room = depth;
    if (length == 0) {
      beneath[known++] = state;
      ++depth;
    } else {
      known -= length - 1;
      depth -= length - 1;
    }
    state = kGotoRows[static_cast<int>(kRules[code].lhs)][uncovered];
  }
  if (kStepRows[state][kNoLookahead] != kStepRead)
    throw "the chain does not end where a token is read";
  return chain;
}

template <int kFrom, int kMark>
struct MarkPath {
  static constexpr int kStart = kFrom;
  static constexpr int kToken = kMark;
  static constexpr int kShifted = shift_on(kFrom, kMark);
  static constexpr DefaultChain kChain = defaults_after_shift(kFrom, kShifted);
  static constexpr int kRoom = kChain.room;
  static_assert(kShiftedKinds[kShifted] == ShiftedToken::kCharacter,
                "mark path: the state after the mark is shifted into on characters only");
};

// A note at the top becomes an element of the piece.
struct TopNotePath {
  using Note = NotePath<kTopState>;
  static constexpr PathReduction kElement =
      reduction(Note::kAfterNote, "element : note", kTopState);
  static constexpr PathReduction kPiece =
      reduction(after(kElement), "mml : mml element", state_under(kTopState));
  static_assert(after(kPiece) == kTopState,
                "top note path: \"mml : mml element\" leads back to the top state");
};

// A note in a rhythm list becomes its first entry, or joins the entries.
struct FirstListNotePath {
  using Note = NotePath<kListStartState>;
  static constexpr PathReduction kEntry =
      reduction(Note::kAfterNote, "length_element : note", kListStartState);
  static constexpr PathReduction kEntries =
      reduction(after(kEntry), "lengthes : length_element", kListStartState);
  static_assert(after(kEntries) == kListState,
                "list note path: the entries of a rhythm list lead to the state inside the list");
};
struct ListNotePath {
  using Note = NotePath<kListState>;
  static constexpr PathReduction kEntry =
      reduction(Note::kAfterNote, "length_element : note", kListState);
  static constexpr PathReduction kEntries =
      reduction(after(kEntry), "lengthes : lengthes length_element", state_under(kListState));
  static_assert(after(kEntries) == kListState,
                "list note path: the entries of a rhythm list lead to the state inside the list");
};

// A letter in a chord or a tuplet, from `kGroup`: the tone it makes joins
// the group's tones.
template <int kGroup>
struct GroupTonePath {
  static constexpr int kLetter = shift_on(kGroup, kTone);
  static constexpr PathReduction kToneOfLetter = reduction(kLetter, "tone : TONE", kGroup);
  using Marks = LetterMarks<kLetter>;
  static constexpr PathReduction kJoin =
      reduction(after(kToneOfLetter), "tones : tones tone", state_under(kGroup));
  static constexpr int kRoom = 2;  // the letter and its mark
  static_assert(kStepRows[kLetter][kNoLookahead] == kStepRead,
                "note path: the state after a letter reads the next token");
  static_assert(kShiftedKinds[kLetter] == ShiftedToken::kLetter,
                "note path: the state after a letter is shifted into on letters only");
  static_assert(after(kJoin) == kGroup,
                "group tone path: \"tones : tones tone\" leads back to the group's state");
};

// The closing parenthesis of a chord: the group's closing mark, the shift,
// and the reduction to a tone, which uncovers the state beneath the chord's
// opening. Where that is the top, the tone goes on as a top note's does.
struct ChordEndPath {
  static constexpr int kCloseRule = rule_named(".2 :");
  static constexpr int kClosed = goto_of(Symbol::kGroupClose, kChordState);
  static constexpr int kShifted = shift_on(kClosed, ')');
  static constexpr int kChordRule = rule_named("tone : ( .1 tones .2 )");
  static constexpr int kRoom = 2;  // the closing mark and the parenthesis
  using Note = TopNotePath::Note;
  static_assert(table_step(kChordState, ')') == kCloseRule,
                "chord end path: ')' in a chord reduces \".2 :\"");
  static_assert(kStepRows[kShifted][kNoLookahead] == kChordRule,
                "chord end path: the shifted ')' reduces \"tone : ( .1 tones .2 )\" at once");
  static_assert(kShiftedKinds[kShifted] == ShiftedToken::kCharacter,
                "chord end path: the state after ')' is shifted into on characters only");
  static_assert(goto_of(Symbol::kTone, kTopState) == Note::kAfterTone,
                "chord end path: a chord at the top leads where a top note's tone does");
  static_assert(kStepRows[Note::kAfterTone][kNoLookahead] == kStepRead,
                "chord end path: the state after a top tone reads the next token");
};

// The closing bracket of a rhythm list: the list becomes the length of the
// note before it, which is reduced at once; where that note stands at the
// top, it goes on to be an element of the piece. The states beneath are
// looked at as the path goes, as the list may stand in several places.
struct ListEndPath {
  static constexpr int kClosed = shift_on(kListState, ']');
  static constexpr int kListRule = rule_named("length : [ .3 lengthes ]");
  static constexpr int kRoom = 1;  // the bracket
  using Note = TopNotePath::Note;
  static_assert(kStepRows[kClosed][kNoLookahead] == kListRule,
                "list end path: the shifted ']' reduces \"length : [ .3 lengthes ]\" at once");
  static_assert(kShiftedKinds[kClosed] == ShiftedToken::kCharacter,
                "list end path: the state after ']' is shifted into on characters only");
  static_assert(goto_of(kRules[kListRule].lhs, Note::kAfterTone) == Note::kNote.state,
                "list end path: a rhythm list leads where a top note's length does");
  // With no token held, the note is reduced at once, then the element and
  // the piece, and the top reads the next token.
  static_assert(((Note::kNote.classes >> kNoLookahead) & 1) != 0,
                "list end path: \"note : tone length\" is reduced with no token held");
  static_assert(((TopNotePath::kElement.classes >> kNoLookahead) & 1) != 0,
                "list end path: \"element : note\" is reduced with no token held");
  static_assert(((TopNotePath::kPiece.classes >> kNoLookahead) & 1) != 0,
                "list end path: \"mml : mml element\" is reduced with no token held");
  static_assert(kStepRows[kTopState][kNoLookahead] == kStepRead,
                "list end path: the top state reads the next token");
};

// The closing brace of a tuplet and its length number: the tuplet is
// reduced to a note as soon as neither a dot nor a tie follows; where it
// stands at the top, it goes on to be an element of the piece.
struct TupletEndPath {
  static constexpr int kClosed = shift_on(kTupletState, '}');
  static constexpr int kNumber = shift_on(kClosed, kDigit);
  static constexpr PathReduction kTuplet = reduction(kNumber, "note : { tones } DIGIT", -1);
  static constexpr int kRoom = 2;  // the brace and the number
  static_assert(kStepRows[kClosed][kNoLookahead] == kStepRead,
                "tuplet end path: the state after '}' reads the next token");
  static_assert(kStepRows[kNumber][kNoLookahead] == kStepRead,
                "tuplet end path: the state after the tuplet's number reads the next token");
  static_assert(kShiftedKinds[kClosed] == ShiftedToken::kCharacter,
                "tuplet end path: the state after '}' is shifted into on characters only");
  static_assert(
      kShiftedKinds[kNumber] == ShiftedToken::kNumber,
      "tuplet end path: the state after the tuplet's number is shifted into on numbers only");
  static_assert(goto_of(kRules[kTuplet.rule].lhs, kTopState) == TopNotePath::kElement.state,
                "tuplet end path: a tuplet at the top leads where a top note does");
};

}  // namespace nuvor::parse
