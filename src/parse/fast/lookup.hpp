// Direct lookups derived from the parse tables when the program is built.
// The tables stay the definition: each entry here is what walking a state's
// list would find, computed once, so the parser pays one load per decision
// instead of a list walk.
#pragma once

#include <array>
#include <cstdint>

#include "parse/tables.hpp"

namespace nuvor::parse {

inline constexpr int kStateCount = kActionPairCount - 1;  // the last pair only ends a list
inline constexpr int kTokenLimit = kDigit + 1;

// Walks a lookahead list: the index of the entry at or after pair `i`,
// following continuations, or -1 at the end of the list. A state's list
// starts at the pair after its own.
constexpr int list_entry(int i) {
  while (kActionPairs[i].token == kContinuation) i = kActionPairs[i].action;
  return kActionPairs[i].token == 0 ? -1 : i;
}

// The action for `token` in `state`: the first entry of its list for that
// token; at the end of the list the state's default action applies, except
// that the error token has no default.
constexpr std::int16_t walk_action(int state, int token) {
  for (int i = list_entry(state + 1); i >= 0; i = list_entry(i + 1)) {
    if (kActionPairs[i].token == token) return kActionPairs[i].action;
  }
  return token == kError ? kErrorAction : kActionPairs[state].action;
}

// Tokens that no list names all behave alike, so they share class 0; every
// token a list names gets a class of its own.
struct TokenClasses {
  std::array<std::uint8_t, kTokenLimit> of_token{};
  std::array<std::int16_t, 64> representative{};
  int count = 1;
};

constexpr TokenClasses make_token_classes() {
  TokenClasses classes;
  for (const ActionPair& pair : kActionPairs) {
    if (pair.token == 0 || pair.token == kContinuation) continue;
    if (classes.of_token[pair.token] != 0) continue;
    classes.representative[classes.count] = pair.token;
    classes.of_token[pair.token] = static_cast<std::uint8_t>(classes.count++);
  }
  // A token that no list names stands for class 0.
  for (int token = 1; token < kTokenLimit; ++token) {
    if (classes.of_token[token] == 0 && token != kError) {
      classes.representative[0] = static_cast<std::int16_t>(token);
      break;
    }
  }
  return classes;
}

inline constexpr TokenClasses kTokenClasses = make_token_classes();
static_assert(kTokenClasses.count <= 64, "more token classes than a step row has columns");

using ActionRow = std::array<std::int16_t, 64>;

constexpr std::array<ActionRow, kStateCount> make_action_rows() {
  std::array<ActionRow, kStateCount> rows{};
  for (int state = 0; state < kStateCount; ++state) {
    for (int c = 0; c < kTokenClasses.count; ++c) {
      rows[state][c] = walk_action(state, kTokenClasses.representative[c]);
    }
  }
  return rows;
}

inline constexpr std::array<ActionRow, kStateCount> kActionRows = make_action_rows();

inline constexpr int kSymbolCount = static_cast<int>(Symbol::kOct) + 1;

constexpr std::array<std::array<std::int16_t, kStateCount>, kSymbolCount> make_goto_rows() {
  std::array<std::array<std::int16_t, kStateCount>, kSymbolCount> rows{};
  for (int symbol = 0; symbol < kSymbolCount; ++symbol) {
    for (int state = 0; state < kStateCount; ++state) {
      const GotoEntry* entry = goto_list(static_cast<Symbol>(symbol));
      while (entry->from_state != state && entry->from_state != -1) ++entry;
      rows[symbol][state] = entry->to_state;
    }
  }
  return rows;
}

inline constexpr auto kGotoRows = make_goto_rows();

// The states some action shifts into, in ascending order. Shifts are
// numbered by this list rather than by state, so that the driver loop needs
// a place for each of these states only.
constexpr bool shifts_into(int state) {
  for (int i = 0; i < kStateCount; ++i) {
    if (kActionPairs[i].token == kContinuation) continue;
    if (kActionPairs[i].action == state) return true;
  }
  return false;
}

constexpr int count_shift_targets() {
  int count = 0;
  for (int state = 0; state < kStateCount; ++state) count += shifts_into(state) ? 1 : 0;
  return count;
}

inline constexpr int kShiftTargetCount = count_shift_targets();

constexpr std::array<std::int16_t, kShiftTargetCount> make_shift_targets() {
  std::array<std::int16_t, kShiftTargetCount> targets{};
  int k = 0;
  for (int state = 0; state < kStateCount; ++state) {
    if (shifts_into(state)) targets[k++] = static_cast<std::int16_t>(state);
  }
  return targets;
}

inline constexpr std::array<std::int16_t, kShiftTargetCount> kShiftTargets = make_shift_targets();

// One byte per (state, token class) tells the driver loop what to do next,
// with one more class for "no lookahead held". The codes are arranged so
// that a single jump both picks the kind of step and, for a reduction, the
// rule, and for a shift, the new state: these then become constants of the
// place jumped to instead of loads on the path from one step to the next.
// Every code follows from the tables: reducing rule R is code R (rule 0's
// reduction accepts), then come the three steps that are no reduction,
// then one shift for each state that is shifted into, then the straight
// paths.
inline constexpr int kStepAccept = 0;
inline constexpr int kStepRead = kRuleCount;  // no lookahead held and the state looks at one
inline constexpr int kStepError = kStepRead + 1;
inline constexpr int kStepScan = kStepError + 1;  // the byte read does not start a token
inline constexpr int kStepShift = kStepScan + 1;  // + k: shift into the k-th state shifted into
// The straight paths (see note_path.hpp), numbered after the shifts: each
// is the step of one token in one state, and takes it further.
enum PathCode : int {
  kStepTopNote = kStepShift + kShiftTargetCount,
  kStepFirstListNote,
  kStepListNote,
  kStepChordTone,
  kStepTupletTone,
  kStepTopBar,
  kStepTopOctaveUp,
  kStepTopOctaveDown,
  kStepTopChord,
  kStepTopTuplet,
  kStepChordOctaveUp,
  kStepChordOctaveDown,
  kStepChordEnd,
  kStepListEnd,
  kStepTupletEnd,
  kStepCodeCount
};
static_assert(kStepCodeCount <= 256, "the step codes no longer fit the byte of a step row");
inline constexpr int kNoLookahead = 63;  // the class of "no token held"
// The class of a byte that starts no token: blanks, line feeds, quotes and NUL.
inline constexpr int kScanClass = 62;
static_assert(kTokenClasses.count <= kScanClass,
              "the token classes reach the classes kept for a byte that starts no token");

// The shift code of each state, kStepError for a state nothing shifts into.
constexpr std::array<std::uint8_t, kStateCount> make_shift_codes() {
  std::array<std::uint8_t, kStateCount> codes{};
  codes.fill(kStepError);
  for (int k = 0; k < kShiftTargetCount; ++k) {
    codes[kShiftTargets[k]] = static_cast<std::uint8_t>(kStepShift + k);
  }
  return codes;
}

inline constexpr std::array<std::uint8_t, kStateCount> kShiftCodes = make_shift_codes();

constexpr std::uint8_t step_code(std::int16_t action) {
  if (action == kAccept) return kStepAccept;
  if (action > kAccept) return static_cast<std::uint8_t>(action - kAccept);
  if (action < 0) return kStepError;
  return kShiftCodes[action];  // every shift a state takes is listed
}

// The state a reduction to `symbol` leads to when `uncovered` is on top.
constexpr int goto_of(Symbol symbol, int uncovered) {
  return kGotoRows[static_cast<int>(symbol)][uncovered];
}

// The state every reduction of `symbol` leads to when its goto list sends all
// states to the same one, -1 when the uncovered state decides. Every lookup
// finds an explicit entry, so the list's end entry does not count.
constexpr int constant_goto(Symbol symbol) {
  const GotoEntry* entry = goto_list(symbol);
  if (entry->from_state == -1) return -1;
  const int to = entry->to_state;
  for (; entry->from_state != -1; ++entry) {
    if (entry->to_state != to) return -1;
  }
  return to;
}

// The same where the program needs one such state: the build fails if the
// uncovered state decides.
constexpr int only_goto(Symbol symbol) {
  if (constant_goto(symbol) < 0) throw "the goto depends on the state uncovered";
  return constant_goto(symbol);
}

// The state that `state` shifts into on `token`; the build fails if it does
// not shift that token.
constexpr int shift_on(int state, int token) {
  const std::int16_t action = kActionRows[state][kTokenClasses.of_token[token]];
  if (action < 0 || action >= kAccept) throw "the state does not shift this token";
  return action;
}
// The states where the straight paths of plain notes and tones start (see
// note_path.hpp), as the tables give them. Where the piece's elements follow
// one another: the state the empty piece leads to.
inline constexpr int kTopState = only_goto(Symbol::kMml);
// Where the tones of a chord follow one another, after its opening mark,
// and those of a tuplet, after its brace.
inline constexpr int kChordState = goto_of(Symbol::kTones, only_goto(Symbol::kGroupOpen));
inline constexpr int kTupletState = goto_of(Symbol::kTones, shift_on(kTopState, '{'));
// Inside a rhythm list, before its first entry and after one.
inline constexpr int kListStartState = only_goto(Symbol::kListOpen);
inline constexpr int kListState = only_goto(Symbol::kLengthes);

// Where each straight path starts: its state and token.
struct PathStart {
  int state;
  int token;
  int code;
};

inline constexpr PathStart kPathStarts[] = {
    {kTopState, kTone, kStepTopNote},       {kListStartState, kTone, kStepFirstListNote},
    {kListState, kTone, kStepListNote},     {kChordState, kTone, kStepChordTone},
    {kTupletState, kTone, kStepTupletTone}, {kTopState, '|', kStepTopBar},
    {kTopState, '>', kStepTopOctaveUp},     {kTopState, '<', kStepTopOctaveDown},
    {kTopState, '(', kStepTopChord},        {kTopState, '{', kStepTopTuplet},
    {kChordState, '>', kStepChordOctaveUp}, {kChordState, '<', kStepChordOctaveDown},
    {kChordState, ')', kStepChordEnd},      {kListState, ']', kStepListEnd},
    {kTupletState, '}', kStepTupletEnd},
};

// The step the tables themselves give `token` in `state`: what a path
// takes instead, and what is taken where the path cannot go.
constexpr int table_step(int state, int token) {
  return step_code(kActionRows[state][kTokenClasses.of_token[token]]);
}

// Rows of 64 bytes, so that a state's row is found with a shift.
using StepRow = std::array<std::uint8_t, 64>;

constexpr std::array<StepRow, kStateCount> make_step_rows() {
  std::array<StepRow, kStateCount> rows{};
  for (int state = 0; state < kStateCount; ++state) {
    for (int c = 0; c < kTokenClasses.count; ++c) {
      rows[state][c] = step_code(kActionRows[state][c]);
    }
    // Classes no token has: never looked up, filled like class 0.
    for (int c = kTokenClasses.count; c < kScanClass; ++c) rows[state][c] = rows[state][0];
    rows[state][kScanClass] = kStepScan;
    // With no token held, a state with a lookahead list reads one; any
    // other takes its default action.
    const bool reads = kActionPairs[state + 1].token != 0;
    rows[state][kNoLookahead] =
        reads ? static_cast<std::uint8_t>(kStepRead) : step_code(walk_action(state, 0));
  }
  // The tokens that start a straight path take it.
  for (const PathStart& start : kPathStarts) {
    rows[start.state][kTokenClasses.of_token[start.token]] = static_cast<std::uint8_t>(start.code);
  }
  return rows;
}

inline constexpr std::array<StepRow, kStateCount> kStepRows = make_step_rows();

// Every shift a state can take has its code. (The numbers that are not
// states, list entries in the middle of a list, have rows that are never read.)
constexpr bool every_shift_has_a_code() {
  for (int state = 0; state < kStateCount; ++state) {
    if (kActionPairs[state].token != 0) continue;
    for (int c = 0; c < kTokenClasses.count; ++c) {
      const std::int16_t action = kActionRows[state][c];
      if (action >= 0 && action < kAccept && step_code(action) == kStepError) return false;
    }
  }
  return true;
}
static_assert(every_shift_has_a_code(), "a shift that a state takes has no step code");

// The class of a held token, kNoLookahead for none (0).
struct TokenClassOf {
  std::array<std::uint8_t, kTokenLimit> of{};
};

constexpr TokenClassOf make_class_of() {
  TokenClassOf t;
  for (int token = 0; token < kTokenLimit; ++token) t.of[token] = kTokenClasses.of_token[token];
  t.of[0] = kNoLookahead;
  return t;
}

inline constexpr TokenClassOf kClassOf = make_class_of();

inline int class_of(int token) {
  return kClassOf.of[token];
}

// What the token shifted into a state is; every state is entered by one
// kind of token only, so the shift into it knows how to read the token.
enum class ShiftedToken : std::uint8_t { kNone, kLetter, kNumber, kCharacter, kErrorToken, kMixed };

constexpr ShiftedToken shifted_kind(int token) {
  if (token == kTone) return ShiftedToken::kLetter;
  if (token == kDigit) return ShiftedToken::kNumber;
  if (token == kError) return ShiftedToken::kErrorToken;
  if (token > 0 && token < 256) return ShiftedToken::kCharacter;
  return ShiftedToken::kMixed;  // the end of the input is never shifted
}

// The kind of token shifted into each state, kNone for a state nothing
// shifts into, kMixed where two kinds would (or a token that is never
// shifted). Made in one pass over the action rows.
constexpr std::array<ShiftedToken, kStateCount> make_shifted_kinds() {
  std::array<ShiftedToken, kStateCount> kinds{};
  for (int state = 0; state < kStateCount; ++state) {
    if (kActionPairs[state].token != 0) continue;
    for (int c = 0; c < kTokenClasses.count; ++c) {
      const std::int16_t action = kActionRows[state][c];
      if (action < 0 || action >= kAccept) continue;
      // Class 0 stands for tokens no list names: none of them is shifted.
      const ShiftedToken k =
          c == 0 ? ShiftedToken::kMixed : shifted_kind(kTokenClasses.representative[c]);
      ShiftedToken& kind = kinds[action];
      kind = kind == ShiftedToken::kNone || kind == k ? k : ShiftedToken::kMixed;
    }
  }
  return kinds;
}

inline constexpr std::array<ShiftedToken, kStateCount> kShiftedKinds = make_shifted_kinds();

constexpr ShiftedToken shifted_into(int target) {
  return kShiftedKinds[target];
}

constexpr bool every_shift_target_has_one_kind() {
  for (int k = 0; k < kShiftTargetCount; ++k) {
    const ShiftedToken kind = shifted_into(kShiftTargets[k]);
    if (kind == ShiftedToken::kNone || kind == ShiftedToken::kMixed) return false;
  }
  return true;
}
static_assert(every_shift_target_has_one_kind(),
              "a state is shifted into on tokens of different kinds (letter, number, character)");

// The state that follows the reduction of `symbol` with `uncovered` on top.
inline std::int16_t goto_state(Symbol symbol, std::int16_t uncovered) {
  return kGotoRows[static_cast<int>(symbol)][uncovered];
}

// The same for a symbol known when the program is built: a constant where
// the goto list allows one, so the uncovered state is not even read.
template <Symbol kSymbol>
[[gnu::always_inline]] inline std::int16_t goto_after(std::int16_t uncovered) {
  if constexpr (constant_goto(kSymbol) >= 0) {
    return constant_goto(kSymbol);
  } else {
    return goto_state(kSymbol, uncovered);
  }
}

}  // namespace nuvor::parse
