// Which action each grammar rule runs, known when the program is built, so
// that every reduction calls its rule's action directly and a rule without
// one costs the parser nothing beyond its stacks.
#pragma once

#include "parse/rules.hpp"
#include "score/actions.hpp"
#include "score/plain_note_actions.hpp"

namespace nuvor {

using parse::Rule;

namespace rule_actions {

using namespace actions;
using parse::Rule;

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

// Which action each rule runs, bound by the rule's name. The order of the
// list means nothing; the check below holds it against the tables.
struct Binding {
  Rule rule;
  RuleAction action;
};

inline constexpr Binding kBindings[] = {
    {Rule::kKeySharps, &sharp_key},
    {Rule::kKeyPlus, &sharp_key},
    {Rule::kKeyFlats, &flat_key},
    {Rule::kKeyBare, &sharp_key},
    {Rule::kTimeSignature, &time_signature},
    {Rule::kBarLine, &bar_line},
    {Rule::kNoteElement, &note_element},
    {Rule::kVolume, &volume},
    {Rule::kDefaultLength, &default_length},
    {Rule::kGate, &gate},
    {Rule::kTempo, &tempo},
    {Rule::kAtVolume, &volume_exact},
    {Rule::kNoteToneLength, &note_with_length},
    {Rule::kSequence, &sequence},
    {Rule::kTuplet, &tuplet},
    {Rule::kTupletTied, &tuplet_tied},
    {Rule::kTupletDotted, &tuplet_dotted},
    {Rule::kTupletDottedTied, &tuplet_dotted_tied},
    {Rule::kTupletDoubleDotted, &tuplet_double_dotted},
    {Rule::kTupletDoubleDottedTied, &tuplet_double_dotted_tied},
    {Rule::kToneLetter, &letter},
    {Rule::kToneSharp, &letter_sharp},
    {Rule::kTonePlus, &letter_sharp},
    {Rule::kToneFlat, &letter_flat},
    {Rule::kToneNatural, &letter_natural},
    {Rule::kToneKeyNumber, &key_number},
    {Rule::kGroupOpen, &group_open},
    {Rule::kGroupClose, &group_close},
    {Rule::kListBarMark, &list_bar_mark},
    {Rule::kListNote, &list_note},
    {Rule::kLengthPlain, &length_plain},
    {Rule::kLengthTied, &length_tied},
    {Rule::kListOpen, &list_open},
    {Rule::kLengthRhythm, &list_close},
    {Rule::kLengPlain, &leng_plain},
    {Rule::kLengDotted, &leng_dotted},
    {Rule::kLengDoubleDotted, &leng_double_dotted},
    {Rule::kLengTripleDotted, &leng_triple_dotted},
    {Rule::kDigitOmitted, &digit_default},
    {Rule::kDigitWritten, &digit_written},
    {Rule::kOctaveSet, &octave_set},
    {Rule::kOctaveUp, &octave_up},
    {Rule::kOctaveDown, &octave_down},
};

// How often a rule is bound.
constexpr int times_bound(int rule) {
  int bound = 0;
  for (const Binding& b : kBindings) bound += parse::number_of(b.rule) == rule ? 1 : 0;
  return bound;
}

// Every rule that has an action is bound exactly once, and no other rule is.
#define NUVOR_CHECK_BINDING(LHS, NAME, TEXT)                                                \
  static_assert(parse::kRules[parse::number_of(Rule::k##NAME)].acts == parse::Acts::kNo ||  \
                    times_bound(parse::number_of(Rule::k##NAME)) != 0,                      \
                "rule k" #NAME " (\"" TEXT                                                  \
                "\") has an action in the tables but no binding "                           \
                "in kBindings");                                                            \
  static_assert(times_bound(parse::number_of(Rule::k##NAME)) <= 1,                          \
                "rule k" #NAME " (\"" TEXT "\") is bound twice in kBindings");              \
  static_assert(parse::kRules[parse::number_of(Rule::k##NAME)].acts == parse::Acts::kYes || \
                    times_bound(parse::number_of(Rule::k##NAME)) == 0,                      \
                "rule k" #NAME " (\"" TEXT                                                  \
                "\") is bound in kBindings, but the tables give it "                        \
                "no action");
NUVOR_RULES(NUVOR_CHECK_BINDING)
#undef NUVOR_CHECK_BINDING

constexpr RuleAction action_of(Rule rule) {
  for (const Binding& b : kBindings) {
    if (b.rule == rule) return b.action;
  }
  return {};
}

}  // namespace rule_actions

using ActionKind = rule_actions::RuleAction::Kind;

constexpr ActionKind action_kind(Rule rule) {
  return rule_actions::action_of(rule).kind;
}

// Whether rule R's action gives the left-hand symbol a value of its own;
// without one it keeps the preset value.
constexpr bool sets_value(Rule rule) {
  return action_kind(rule) == ActionKind::kContext || action_kind(rule) == ActionKind::kValue;
}

// The one entry through which both engines run a rule's action: the rule's
// values end just before `values_end`, `preset` is the left-hand value
// before the action, and the left-hand value after it is returned. When
// places are kept, `places_end` is where the rule's places end, and the rule
// stands where its first symbol does (an empty rule where the symbol before
// it does).
template <Rule R>
[[gnu::always_inline]] inline i16 run_action(ActionContext& c, const i16* values_end, i16 preset,
                                             const SourcePlace* places_end) {
  constexpr rule_actions::RuleAction action = rule_actions::action_of(R);
  constexpr int length = parse::kRules[parse::number_of(R)].length;
  if constexpr (action.kind != ActionKind::kNone) {
    if (places_end != nullptr) c.rule_place = places_end[length == 0 ? -1 : -length];
  }
  if constexpr (action.kind == ActionKind::kContext) {
    c.yyval = preset;
    c.values_end = values_end;
    c.places_end = places_end;
    action.context(c);
    return c.yyval;
  } else if constexpr (action.kind == ActionKind::kValue) {
    return action.value(c, Operands{values_end, places_end});
  } else if constexpr (action.kind == ActionKind::kPlain) {
    action.plain(c, Operands{values_end, places_end});
    return preset;
  } else {
    return preset;
  }
}

// The same for a rule known only at run time.
i16 run_action(Rule rule, ActionContext& c, const i16* values_end, i16 preset,
               const SourcePlace* places_end);

}  // namespace nuvor
