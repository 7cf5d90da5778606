// Which action each grammar rule runs, known when the program is built, so
// that every reduction calls its rule's action directly and a rule without
// one costs the parser nothing beyond its stacks.
#pragma once

#include "score/actions.hpp"
#include "score/plain_note_actions.hpp"

namespace nuvor {

namespace rule_actions {

using namespace actions;

// An action reads its rule's values and sets the left-hand value through
// the context; the actions compiled into the parser's loop take the values
// as operands and give the left-hand value back, or leave it as it is.
using Action = void (*)(ActionContext&);
using ValueAction = i16 (*)(ActionContext&, Operands);
using PlainAction = void (*)(ActionContext&, Operands);

// A rule's action, of whichever of those kinds. (The kind also tells a rule
// without an action; nothing compares function addresses, which a
// sanitizing build cannot do while it compiles.)
struct RuleAction {
  enum class Kind : unsigned char { kNone, kContext, kValue, kPlain };
  Kind kind = Kind::kNone;
  Action context = nullptr;
  ValueAction value = nullptr;
  PlainAction plain = nullptr;
  constexpr RuleAction() = default;
  constexpr RuleAction(Action action) : kind(Kind::kContext), context(action) {}
  constexpr RuleAction(ValueAction action) : kind(Kind::kValue), value(action) {}
  constexpr RuleAction(PlainAction action) : kind(Kind::kPlain), plain(action) {}
};

// Which action each rule runs. Rules without one change nothing but the
// parser's stacks.
constexpr RuleAction action_of(int rule) {
  switch (rule) {
    case 3:  // element : : # DIGIT :
      return &sharp_key;
    case 4:  // element : : + DIGIT :
      return &sharp_key;
    case 5:  // element : : - DIGIT :
      return &flat_key;
    case 6:  // element : : DIGIT :
      return &sharp_key;
    case 7:  // element : : DIGIT / DIGIT :
      return &time_signature;
    case 8:  // element : |
      return &bar_line;
    case 10:  // element : note
      return &note_element;
    case 14:  // element : V DIGIT
      return &volume;
    case 15:  // element : L DIGIT
      return &default_length;
    case 16:  // element : Q DIGIT
      return &gate;
    case 17:  // element : T DIGIT
      return &tempo;
    case 19:  // element : @ V DIGIT
      return &volume_exact;
    case 28:  // note : tone length
      return &note_with_length;
    case 29:  // note : tone * length
      return &sequence;
    case 30:  // note : { tones } DIGIT
      return &tuplet;
    case 31:  // note : { tones } DIGIT ^
      return &tuplet_tied;
    case 32:  // note : { tones } DIGIT .
      return &tuplet_dotted;
    case 33:  // note : { tones } DIGIT . ^
      return &tuplet_dotted_tied;
    case 34:  // note : { tones } DIGIT . .
      return &tuplet_double_dotted;
    case 35:  // note : { tones } DIGIT . . ^
      return &tuplet_double_dotted_tied;
    case 39:  // tone : TONE
      return &letter;
    case 40:  // tone : TONE #
      return &letter_sharp;
    case 41:  // tone : TONE +
      return &letter_sharp;
    case 42:  // tone : TONE -
      return &letter_flat;
    case 43:  // tone : TONE =
      return &letter_natural;
    case 44:  // tone : K DIGIT
      return &key_number;
    case 45:  // .1 :
      return &group_open;
    case 46:  // .2 :
      return &group_close;
    case 51:  // length_element : |
      return &list_bar_mark;
    case 52:  // length_element : note
      return &list_note;
    case 53:  // length : leng
      return &length_plain;
    case 54:  // length : leng ^
      return &length_tied;
    case 55:  // .3 :
      return &list_open;
    case 56:  // length : [ .3 lengthes ]
      return &list_close;
    case 57:  // leng : digit
      return &leng_plain;
    case 58:  // leng : digit .
      return &leng_dotted;
    case 59:  // leng : digit . .
      return &leng_double_dotted;
    case 60:  // leng : digit . . .
      return &leng_triple_dotted;
    case 61:  // digit :
      return &digit_default;
    case 62:  // digit : DIGIT
      return &digit_written;
    case 63:  // oct : O DIGIT
      return &octave_set;
    case 64:  // oct : >
      return &octave_up;
    case 65:  // oct : <
      return &octave_down;
    default:
      return {};
  }
}

}  // namespace rule_actions

using ActionKind = rule_actions::RuleAction::Kind;

// The kind of rule R's action; kNone when reducing R changes nothing but the
// parser's stacks.
constexpr ActionKind action_kind(int rule) {
  return rule_actions::action_of(rule).kind;
}

// Run the action of grammar rule R, of the kind action_kind(R) tells.
template <int R>
[[gnu::always_inline]] inline void run_context_action(ActionContext& c) {
  constexpr rule_actions::Action action = rule_actions::action_of(R).context;
  action(c);
}
template <int R>
[[gnu::always_inline]] inline i16 run_value_action(ActionContext& c, Operands values) {
  constexpr rule_actions::ValueAction action = rule_actions::action_of(R).value;
  return action(c, values);
}
template <int R>
[[gnu::always_inline]] inline void run_plain_action(ActionContext& c, Operands values) {
  constexpr rule_actions::PlainAction action = rule_actions::action_of(R).plain;
  action(c, values);
}

}  // namespace nuvor
