#include "parse/fast/fast_engine.hpp"

#include <utility>

#include "parse/fast/first_bytes.hpp"
#include "parse/fast/lookup.hpp"
#include "parse/rule_actions.hpp"
#include "parse/rules.hpp"
#include "parse/syntax_error.hpp"
#include "parse/tables.hpp"

namespace nuvor::parse {

template <bool kPlaces>
int FastEngine<kPlaces>::yyparse() {
  place_stack_[0] = {1, 1};
  return run();
}

template <bool kPlaces>
void FastEngine<kPlaces>::nesting_too_deep(SourcePlace at) {
  actions_.rule_place = at;
  console_.warn("Nesting Too Deep");
}

// The reduction by rule R: the action, through the entry the reference
// engine uses too, with the rule's symbols still on the stacks, then the stacks give up the
// right-hand side and take the left-hand symbol.
//
// The left-hand side starts with the value of the first right-hand symbol;
// an empty rule finds whatever the slot it will occupy holds. Either way that
// is the slot the left-hand side's value goes to, so a rule whose action
// sets no value leaves the value stack as it is and only moves the parse on.
template <bool kPlaces>
template <int R, int kUncovered, bool kRoomKnown>
[[gnu::always_inline]] inline bool FastEngine<kPlaces>::reduce(int& state, int& depth) {
  constexpr int length = kRules[R].length;
  std::int16_t* const values = value_stack_.data();
  const SourcePlace* const places = kPlaces ? place_stack_.data() + 1 + depth : nullptr;
  const std::int16_t value =
      run_action<static_cast<Rule>(R)>(actions_, values + depth, values[depth - length], places);
  return reduce_stacks<R, kUncovered, kRoomKnown>(state, depth, value);
}

template <bool kPlaces>
template <int R, int kUncovered, bool kRoomKnown>
[[gnu::always_inline]] inline bool FastEngine<kPlaces>::reduce_stacks(int& state, int& depth,
                                                                      std::int16_t value) {
  constexpr int length = kRules[R].length;
  constexpr Symbol lhs = kRules[R].lhs;
  constexpr bool sets_value = nuvor::sets_value(static_cast<Rule>(R));
  std::int16_t* const states = state_stack_.data();
  std::int16_t* const values = value_stack_.data();
  if constexpr (!kRoomKnown) {
    if (depth == kStackDepth) {
      nesting_too_deep(kPlaces ? place_stack_[depth] : SourcePlace{});
      return false;
    }
  }
  if constexpr (length == 0) {
    // The state stays on the stack, under the new symbol, which stands
    // where the symbol below it does.
    states[depth] = static_cast<std::int16_t>(state);
    if constexpr (kPlaces) place_stack_[depth + 1] = place_stack_[depth];
    if constexpr (sets_value) values[depth] = value;
    ++depth;
  } else {
    // The right-hand side leaves the stacks; the state it started from is
    // uncovered and decides where the left-hand symbol leads.
    depth -= length - 1;
    if constexpr (sets_value) values[depth - 1] = value;
  }
  if constexpr (kUncovered >= 0) {
    state = kGotoRows[static_cast<int>(lhs)][kUncovered];
  } else if constexpr (length == 0) {
    state = goto_after<lhs>(static_cast<std::int16_t>(state));
  } else {
    state = goto_after<lhs>(states[depth - 1]);
  }
  return true;
}

template <bool kPlaces>
template <PathReduction kStep>
[[gnu::always_inline]] inline bool FastEngine<kPlaces>::reduce_on_path(int& state, int& depth,
                                                                       int token_class) {
  if (!((kStep.classes >> token_class) & 1)) return false;
  reduce<kStep.rule, kStep.uncovered, true>(state, depth);
  return true;
}

template <bool kPlaces>
template <const DefaultChain& kChain, std::size_t... I>
[[gnu::always_inline]] inline void FastEngine<kPlaces>::reduce_defaults(int& state, int& depth,
                                                                        std::index_sequence<I...>) {
  (reduce<kChain.steps[I].rule, kChain.steps[I].uncovered, true>(state, depth), ...);
}

// Whether `kState`, on a straight path, takes the step `kCode` on the token
// class held.
template <int kState, int kCode>
[[gnu::always_inline]] inline bool takes(int token_class) {
  constexpr std::uint64_t kClasses = classes_taking(kState, kCode);
  return ((kClasses >> token_class) & 1) != 0;
}

// The places of the driver loop and the table of jumps to them. A computed
// goto can only jump to a label of the function it is in, so every place is
// a label of run() and the table holds their addresses by step code. The
// reductions and shifts take their places by number (NUVOR_NUMBERED_PLACES
// below), so a rule or state the tables add needs nothing here; the
// straight paths are named, and the check after their list ties each
// entry's position to the step code that leads there.
// clang-format off
#define NUVOR_EACH_PATH(X, A) \
  X(A, kStepTopNote, top_note) \
  X(A, kStepFirstListNote, first_list_note) \
  X(A, kStepListNote, list_note) \
  X(A, kStepChordTone, chord_tone) \
  X(A, kStepTupletTone, tuplet_tone) \
  X(A, kStepTopBar, top_bar) \
  X(A, kStepTopOctaveUp, top_octave_up) \
  X(A, kStepTopOctaveDown, top_octave_down) \
  X(A, kStepTopChord, top_chord) \
  X(A, kStepTopTuplet, top_tuplet) \
  X(A, kStepChordOctaveUp, chord_octave_up) \
  X(A, kStepChordOctaveDown, chord_octave_down) \
  X(A, kStepChordEnd, chord_end) \
  X(A, kStepListEnd, list_end) \
  X(A, kStepTupletEnd, tuplet_end)
// Places numbered 0 to 199: place N takes step code N where that is the
// reduction of rule N or a shift; the table sends every other code to a
// place of its own.
#define NUVOR_TEN_PLACES(d, X) \
  X(d##0) X(d##1) X(d##2) X(d##3) X(d##4) X(d##5) X(d##6) X(d##7) X(d##8) X(d##9)
#define NUVOR_NUMBERED_PLACES(X) \
  X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) \
  NUVOR_TEN_PLACES(1, X) NUVOR_TEN_PLACES(2, X) NUVOR_TEN_PLACES(3, X) NUVOR_TEN_PLACES(4, X) \
  NUVOR_TEN_PLACES(5, X) NUVOR_TEN_PLACES(6, X) NUVOR_TEN_PLACES(7, X) NUVOR_TEN_PLACES(8, X) \
  NUVOR_TEN_PLACES(9, X) NUVOR_TEN_PLACES(10, X) NUVOR_TEN_PLACES(11, X) \
  NUVOR_TEN_PLACES(12, X) NUVOR_TEN_PLACES(13, X) NUVOR_TEN_PLACES(14, X) \
  NUVOR_TEN_PLACES(15, X) NUVOR_TEN_PLACES(16, X) NUVOR_TEN_PLACES(17, X) \
  NUVOR_TEN_PLACES(18, X) NUVOR_TEN_PLACES(19, X)
// clang-format on

#define NUVOR_ONE_MORE(N) +1
inline constexpr int kNumberedPlaces = 0 NUVOR_NUMBERED_PLACES(NUVOR_ONE_MORE);
#undef NUVOR_ONE_MORE
static_assert(kStepCodeCount <= kNumberedPlaces,
              "the tables' rules, shifted-into states and the straight paths need more step codes "
              "than the driver loop has places: add ten to NUVOR_NUMBERED_PLACES");

#define NUVOR_CODE_OF(A, CODE, PLACE) CODE,
inline constexpr int kPathPlaces[] = {NUVOR_EACH_PATH(NUVOR_CODE_OF, )};
#undef NUVOR_CODE_OF
constexpr bool paths_in_code_order() {
  int code = kStepTopNote;
  for (int path : kPathPlaces) {
    if (path != code++) return false;
  }
  return code == kStepCodeCount;
}
static_assert(paths_in_code_order(),
              "NUVOR_EACH_PATH lists the straight paths out of the order of their step codes");

// The driver loop. Every kind of step has a place of its own in the loop:
// each rule's reduction, and the shift into each state. Each place looks up
// and jumps to the next step itself, so every jump is predicted from what
// usually follows that one step, not from all steps at once. A shift knows
// its new state when the program is built, so after an ordinary token it
// goes straight on to that state's read or default reduction, and a state
// that reads does so at a place of its own.
template <bool kPlaces>
int FastEngine<kPlaces>::run() {
  // The place of step code N: the named place of a step that is neither a
  // reduction nor a shift, else numbered place N.
  // clang-format off
#define NUVOR_PATH_IF(N, CODE, PLACE) (N) == CODE ? &&PLACE :
#define NUVOR_PLACE_OF(N) \
  (N) == kStepRead ? &&read : (N) == kStepError ? &&error : (N) == kStepScan ? &&scan : \
  NUVOR_EACH_PATH(NUVOR_PATH_IF, N) &&step_##N,
  static void* const kStepPlaces[kNumberedPlaces] = {NUVOR_NUMBERED_PLACES(NUVOR_PLACE_OF)};
#undef NUVOR_PLACE_OF
#undef NUVOR_PATH_IF
  // clang-format on
  std::int16_t* const states = state_stack_.data();
  std::int16_t* const values = value_stack_.data();
  SourcePlace* const places = place_stack_.data() + 1;
  int state = 0;
  int depth = 0;
  int yychar = 0;  // the lookahead held, 0 for none
  int held_back = 0;
  int yyerrflag = 0;
  int token_class = class_of(yychar);
  int code = 0;
  const unsigned char* cursor = scanner_.position();
  // An ordinary lookahead rests unread at the cursor until it is shifted.
  // Error recovery reads it at once, as the value shifted with the error
  // token is that of the last letter or number read; then the lookahead is
  // settled, and the shift that follows reads nothing more.
  bool settled = false;
  // The value of the last letter or number read. A character token is
  // shifted with it too, as it has none of its own.
  std::int16_t yylval = 0;
  // With kPlaces: where the settled lookahead (or the one that caused the
  // error the error token stands for) was found.
  SourcePlace lookahead_place;
  // With kPlaces, the entry about to be pushed stands at the cursor.
  const auto keep_place = [&]() __attribute__((always_inline)) {
    if constexpr (kPlaces) places[depth] = scanner_.place_of(cursor);
  };

  // The look at the token after a shift on a straight path: the byte under
  // the cursor names it (a byte that starts no token sends the step to the
  // scanner, which finds the token). A path runs only while no error is
  // being recovered from, so there is no count of reads to keep.
  const auto path_look = [&]() __attribute__((always_inline)) {
    cursor = Scanner::past_one_blank(cursor);
    const FirstByte& first = kFirstBytes.of[*cursor];
    yychar = first.token;
    token_class = first.token_class;
  };

  // The shifts on a straight path, into states known here: a number, whose
  // value is read as it goes; a one-character token, which has no value of
  // its own and is pushed with the last one read; a letter, after which the
  // next token is looked at.
  const auto number_shift = [&](int from, int to) __attribute__((always_inline)) {
    states[depth] = static_cast<std::int16_t>(from);
    keep_place();
    const Scanner::Read number = scanner_.take_number(cursor);
    cursor = number.at;
    yylval = number.value;
    values[depth++] = yylval;
    state = to;
  };
  const auto character_shift = [&](int from, int to) __attribute__((always_inline)) {
    states[depth] = static_cast<std::int16_t>(from);
    keep_place();
    ++cursor;
    values[depth++] = yylval;
    state = to;
  };
  const auto letter_shift = [&](int from, int to) __attribute__((always_inline)) {
    states[depth] = static_cast<std::int16_t>(from);
    keep_place();
    yylval = Scanner::letter_value(cursor++);
    values[depth++] = yylval;
    state = to;
    path_look();
  };

  // Every step ends with the jump to the place of the next one, chosen by
  // the state and the class of the token held. As written they all go
  // through this one jump; the compiler copies it into each place that goes
  // here (the duplication of computed gotos, see CMakeLists.txt), so that
  // each place predicts its own next step.
dispatch:
  code = kStepRows[state][token_class];
  goto* kStepPlaces[code];

accept:
  scanner_.set_position(cursor);
  return 0;

gave_up:
  scanner_.set_position(cursor);
  return 1;

// A token is looked at only when none is held and the state looks at one.
read:
  cursor = Scanner::past_one_blank(cursor);
  yychar = kFirstBytes.of[*cursor].token;
  token_class = kFirstBytes.of[*cursor].token_class;
  if (yyerrflag > 0) --yyerrflag;
  goto dispatch;

scan : {
  const Scanner::Found found = scanner_.find(cursor);
  cursor = found.at;
  const int token = found.token;
  yychar = static_cast<std::int16_t>(token <= 0 ? kEof : token);
  token_class = class_of(yychar);
  goto dispatch;
}

error : {
  if constexpr (kPlaces) {
    if (!settled && yychar != kError) lookahead_place = scanner_.place_of(cursor);
  }
  if (!settled && yychar != 0 && yychar != kEof && yychar != kError) {
    const Scanner::Read read = scanner_.take(cursor, yylval);
    cursor = read.at;
    yylval = read.value;
    settled = true;
  }
  Position at;
  at.state = static_cast<std::int16_t>(state);
  at.depth = depth;
  at.yychar = static_cast<std::int16_t>(yychar);
  at.held_back = static_cast<std::int16_t>(held_back);
  at.yyerrflag = yyerrflag;
  if (!recover(at, lookahead_place)) goto gave_up;
  state = at.state;
  depth = at.depth;
  yychar = at.yychar;
  held_back = at.held_back;
  yyerrflag = at.yyerrflag;
  // The settled token is still held unless recovery dropped it.
  settled = held_back != 0;
  token_class = class_of(yychar);
  goto dispatch;
}

// The straight paths of plain notes and of the tones of chords and tuplets
// (see note_path.hpp): the same steps as in the loop, with the states known
// here. Before each reduction the path checks that the table takes it on
// the token held, and else the loop goes on from there. A path needs room
// for its entries on the stacks, so it makes no check of its own for a full
// stack; with too little room, or during error recovery,
// the token takes its ordinary step instead. (A token that recovery has
// already read is shifted before any other is read, so it is always held
// while recovery's count of reads is still running.)
#define NUVOR_ALONG(STEP)                                              \
  if (!reduce_on_path<STEP>(state, depth, token_class)) [[unlikely]] { \
    goto dispatch;                                                     \
  }
// Where the path cannot go, the token takes the table's step CODE.
#define NUVOR_PATH_ENTRY_OR(ROOM, CODE)                     \
  if (yyerrflag != 0 || depth > kStackDepth - 1 - (ROOM)) { \
    goto* kStepPlaces[CODE];                                \
  }
#define NUVOR_PATH_ENTRY(PATH) NUVOR_PATH_ENTRY_OR(PATH::kRoom, kShiftCodes[PATH::kLetter])
// A note that stands at the top becomes an element of the piece.
#define NUVOR_ELEMENT_AT_TOP()                \
  if (state != TopNotePath::kElement.state) { \
    goto dispatch;                            \
  }                                           \
  NUVOR_ALONG(TopNotePath::kElement)          \
  NUVOR_ALONG(TopNotePath::kPiece)
// The tone of the letter, plain or with its mark.
#define NUVOR_MARKED_TONE(START, PATH, MARK)                                 \
  else if (token_class == kTokenClasses.of_token[PATH::Marks::MARK.token]) { \
    character_shift(PATH::kLetter, PATH::Marks::MARK.shifted);               \
    reduce<PATH::Marks::MARK.rule, START, true>(state, depth);               \
    path_look();                                                             \
  }
#define NUVOR_TONE_OF_LETTER(START, PATH)                        \
  if ((PATH::kToneOfLetter.classes >> token_class) & 1) {        \
    reduce<PATH::kToneOfLetter.rule, START, true>(state, depth); \
  }                                                              \
  NUVOR_MARKED_TONE(START, PATH, kSharp)                         \
  NUVOR_MARKED_TONE(START, PATH, kPlus)                          \
  NUVOR_MARKED_TONE(START, PATH, kFlat)                          \
  NUVOR_MARKED_TONE(START, PATH, kNatural)                       \
  else {                                                         \
    goto dispatch;                                               \
  }
#define NUVOR_LETTER_ON_PATH(START, PATH) \
  NUVOR_PATH_ENTRY(PATH)                  \
  letter_shift(START, PATH::kLetter);     \
  NUVOR_TONE_OF_LETTER(START, PATH)
// The note's letter, its length number or none, and a dot or none.
#define NUVOR_NOTE_PATH(START, NOTE) \
  NUVOR_LETTER_ON_PATH(START, NOTE)  \
  NUVOR_NOTE_LENGTH(NOTE)
// A written length number, shifted and reduced at once; then the token
// after it is looked at.
#define NUVOR_NUMBER(NOTE)                                                             \
  number_shift(NOTE::kAfterTone, NOTE::kNumber);                                       \
  reduce<NOTE::kWrittenDigit.rule, NOTE::kWrittenDigit.uncovered, true>(state, depth); \
  path_look();
// A dot, and the token after it looked at.
#define NUVOR_DOT(NOTE)                           \
  character_shift(NOTE::kAfterDigit, NOTE::kDot); \
  path_look();
// From the tone on, with the token after it held.
#define NUVOR_NOTE_LENGTH(NOTE)                                           \
  if (takes<NOTE::kAfterTone, kShiftCodes[NOTE::kNumber]>(token_class)) { \
    NUVOR_NUMBER(NOTE)                                                    \
  } else {                                                                \
    NUVOR_ALONG(NOTE::kNoDigit)                                           \
  }                                                                       \
  if (takes<NOTE::kAfterDigit, kShiftCodes[NOTE::kDot]>(token_class)) {   \
    NUVOR_DOT(NOTE)                                                       \
    NUVOR_ALONG(NOTE::kDotted)                                            \
  } else {                                                                \
    NUVOR_ALONG(NOTE::kUndotted)                                          \
  }                                                                       \
  if (takes<NOTE::kAfterLeng, kShiftCodes[NOTE::kTie]>(token_class)) {    \
    NUVOR_TIE(NOTE)                                                       \
  } else {                                                                \
    NUVOR_ALONG(NOTE::kLength)                                            \
  }                                                                       \
  NUVOR_ALONG(NOTE::kNote)
// A tie: the length it makes is reduced at once, and the note with it, as
// no token is held after it.
#define NUVOR_TIE(NOTE)                          \
  character_shift(NOTE::kAfterLeng, NOTE::kTie); \
  yychar = 0;                                    \
  token_class = kNoLookahead;                    \
  reduce<NOTE::kTiedRule, NOTE::kAfterTone, true>(state, depth);

top_note : {
  using P = TopNotePath;
  using N = P::Note;
  NUVOR_PATH_ENTRY(N)
  letter_shift(kTopState, N::kLetter);
  NUVOR_TONE_OF_LETTER(kTopState, N)
  NUVOR_NOTE_LENGTH(N)
  NUVOR_ALONG(P::kElement)
  NUVOR_ALONG(P::kPiece)
  goto dispatch;
}

// A note in a rhythm list, then the entry it makes.
#define NUVOR_LIST_NOTE_PATH(START, PATH) \
  {                                       \
    using P = PATH;                       \
    NUVOR_NOTE_PATH(START, P::Note)       \
    NUVOR_ALONG(P::kEntry)                \
    NUVOR_ALONG(P::kEntries)              \
    goto dispatch;                        \
  }
first_list_note:
  NUVOR_LIST_NOTE_PATH(kListStartState, FirstListNotePath)
list_note:
  NUVOR_LIST_NOTE_PATH(kListState, ListNotePath)
#undef NUVOR_LIST_NOTE_PATH

chord_tone : {
  using P = GroupTonePath<kChordState>;
  NUVOR_LETTER_ON_PATH(kChordState, P)
  NUVOR_ALONG(P::kJoin)
  goto dispatch;
}

tuplet_tone : {
  using P = GroupTonePath<kTupletState>;
  NUVOR_LETTER_ON_PATH(kTupletState, P)
  NUVOR_ALONG(P::kJoin)
  goto dispatch;
}
// A mark that makes an element or joins a chord's tones on its own, then
// the reductions that follow without a look at the next token.
#define NUVOR_MARK_PATH(...)                                                               \
  {                                                                                        \
    using P = __VA_ARGS__;                                                                 \
    NUVOR_PATH_ENTRY_OR(P::kRoom, table_step(P::kStart, P::kToken))                        \
    character_shift(P::kStart, P::kShifted);                                               \
    reduce_defaults<P::kChain>(state, depth, std::make_index_sequence<P::kChain.count>{}); \
    path_look();                                                                           \
    goto dispatch;                                                                         \
  }

top_bar:
  NUVOR_MARK_PATH(MarkPath<kTopState, '|'>)
top_octave_up:
  NUVOR_MARK_PATH(MarkPath<kTopState, '>'>)
top_octave_down:
  NUVOR_MARK_PATH(MarkPath<kTopState, '<'>)
top_chord:
  NUVOR_MARK_PATH(MarkPath<kTopState, '('>)
top_tuplet:
  NUVOR_MARK_PATH(MarkPath<kTopState, '{'>)
chord_octave_up:
  NUVOR_MARK_PATH(MarkPath<kChordState, '>'>)
chord_octave_down:
  NUVOR_MARK_PATH(MarkPath<kChordState, '<'>)

chord_end : {
  using P = ChordEndPath;
  NUVOR_PATH_ENTRY_OR(P::kRoom, P::kCloseRule)
  reduce<P::kCloseRule, kChordState, true>(state, depth);
  character_shift(P::kClosed, P::kShifted);
  reduce<P::kChordRule, -1, true>(state, depth);
  yychar = 0;
  token_class = kNoLookahead;
  // A chord at the top of the piece goes on as a note there.
  if (states[depth - 1] != kTopState || depth - 1 > kStackDepth - 1 - P::Note::kRoom) {
    goto dispatch;
  }
  path_look();
  NUVOR_NOTE_LENGTH(P::Note)
  NUVOR_ALONG(TopNotePath::kElement)
  NUVOR_ALONG(TopNotePath::kPiece)
  goto dispatch;
}
list_end : {
  using P = ListEndPath;
  NUVOR_PATH_ENTRY_OR(P::kRoom, table_step(kListState, ']'))
  character_shift(kListState, P::kClosed);
  yychar = 0;
  token_class = kNoLookahead;
  reduce<P::kListRule, -1, true>(state, depth);
  // A list that is a note's length: the note is reduced at once, and at the
  // top it becomes an element of the piece.
  if (state != P::Note::kNote.state) {
    goto dispatch;
  }
  reduce<P::Note::kNote.rule, -1, true>(state, depth);
  NUVOR_ELEMENT_AT_TOP()
  path_look();
  goto dispatch;
}

tuplet_end : {
  using P = TupletEndPath;
  NUVOR_PATH_ENTRY_OR(P::kRoom, table_step(kTupletState, '}'))
  character_shift(kTupletState, P::kClosed);
  path_look();
  if (!takes<P::kClosed, kShiftCodes[P::kNumber]>(token_class)) {
    goto dispatch;
  }
  number_shift(P::kClosed, P::kNumber);
  path_look();
  NUVOR_ALONG(P::kTuplet)
  NUVOR_ELEMENT_AT_TOP()
  goto dispatch;
}
#undef NUVOR_MARK_PATH
#undef NUVOR_NOTE_LENGTH
#undef NUVOR_TIE
#undef NUVOR_NUMBER
#undef NUVOR_DOT
#undef NUVOR_NOTE_PATH
#undef NUVOR_LETTER_ON_PATH
#undef NUVOR_TONE_OF_LETTER
#undef NUVOR_MARKED_TONE
#undef NUVOR_PATH_ENTRY
#undef NUVOR_PATH_ENTRY_OR
#undef NUVOR_ELEMENT_AT_TOP
#undef NUVOR_ALONG

// Numbered place N: the reduction by rule N, or the shift into the K-th
// state that is shifted into (N = kStepShift + K). No step code leads to the
// numbered places of other codes.
//
// The shift reads an ordinary token, in the way its kind asks; nothing is
// held after it (a token is held back only while the error token is the
// lookahead), and what the new state does next is known when the program is
// built. After the error token the token that caused the error is held
// again and decides. (The guards in the indices only keep them in range
// where N is no such step.)
#define NUVOR_IS_SHIFT(N) ((N) >= kStepShift && (N) < kStepShift + kShiftTargetCount)
#define NUVOR_STEP(N)                                                          \
  step_##N : {                                                                 \
    if constexpr ((N) == kStepAccept) {                                        \
      goto accept;                                                             \
    } else if constexpr ((N) < kRuleCount) {                                   \
      if (!reduce < (N) < kRuleCount ? (N) : 0 > (state, depth)) goto gave_up; \
      goto dispatch;                                                           \
    } else if constexpr (NUVOR_IS_SHIFT(N)) {                                  \
      NUVOR_SHIFT_INTO(kShiftTargets[NUVOR_IS_SHIFT(N) ? (N)-kStepShift : 0])  \
    } else {                                                                   \
      goto gave_up;                                                            \
    }                                                                          \
  }
#define NUVOR_SHIFT_INTO(TARGET)                                               \
  constexpr int target = TARGET;                                               \
  constexpr ShiftedToken kind = shifted_into(target);                          \
  if (depth == kStackDepth) {                                                  \
    nesting_too_deep(kPlaces && (settled || kind == ShiftedToken::kErrorToken) \
                         ? lookahead_place                                     \
                         : scanner_.place_of(cursor));                         \
    goto gave_up;                                                              \
  }                                                                            \
  states[depth] = static_cast<std::int16_t>(state);                            \
  state = target;                                                              \
  if constexpr (kind == ShiftedToken::kErrorToken) {                           \
    if constexpr (kPlaces) places[depth] = lookahead_place;                    \
    values[depth++] = yylval;                                                  \
    yychar = held_back;                                                        \
    held_back = 0;                                                             \
    token_class = class_of(yychar);                                            \
    if (yychar != 0) {                                                         \
      goto dispatch;                                                           \
    }                                                                          \
  } else {                                                                     \
    if constexpr (kPlaces) {                                                   \
      places[depth] = settled ? lookahead_place : scanner_.place_of(cursor);   \
    }                                                                          \
    if (settled) [[unlikely]] {                                                \
      settled = false;                                                         \
    } else if constexpr (kind == ShiftedToken::kLetter) {                      \
      yylval = Scanner::letter_value(cursor++);                                \
    } else if constexpr (kind == ShiftedToken::kNumber) {                      \
      const Scanner::Read number = scanner_.take_number(cursor);               \
      cursor = number.at;                                                      \
      yylval = number.value;                                                   \
    } else {                                                                   \
      ++cursor; /* a character token, one byte */                              \
    }                                                                          \
    values[depth++] = yylval;                                                  \
    yychar = 0;                                                                \
    token_class = kNoLookahead;                                                \
  }                                                                            \
  if constexpr (kStepRows[target][kNoLookahead] == kStepRead) {                \
    goto read;                                                                 \
  } else {                                                                     \
    goto* kStepPlaces[kStepRows[target][kNoLookahead]];                        \
  }
  NUVOR_NUMBERED_PLACES(NUVOR_STEP)
#undef NUVOR_SHIFT_INTO
#undef NUVOR_STEP
#undef NUVOR_IS_SHIFT
}
#undef NUVOR_NUMBERED_PLACES
#undef NUVOR_TEN_PLACES
#undef NUVOR_EACH_PATH

template <bool kPlaces>
bool FastEngine<kPlaces>::recover(Position& at, SourcePlace lookahead) {
  if (at.yyerrflag == 0) {
    actions_.rule_place = lookahead;
    report_syntax_error(console_, at.state, at.yychar,
                        kPlaces ? innermost_open_bracket(state_stack_.data(), at.depth, at.state,
                                                         place_stack_.data() + 1)
                                : OpenBracket{});
  }
  if (at.yyerrflag < 3) {
    at.held_back = at.yychar;
    at.yychar = kError;
    at.yyerrflag = 3;
    return true;
  }
  if (at.state == 0 || at.yychar == kEof) return false;
  // Drop the state; the token goes with it unless it is the error token.
  --at.depth;
  at.state = state_stack_[at.depth];
  at.yychar = kError;
  at.yyerrflag = 3;
  return true;
}

template class FastEngine<false>;
template class FastEngine<true>;

}  // namespace nuvor::parse
