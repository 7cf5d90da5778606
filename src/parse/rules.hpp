// The grammar's rules by name. Each name stands for what reducing the rule
// builds, and its number is looked up from the rule's text in the tables
// when the program is built: a text that no rule has fails the build.
//
// A name is also held against its text, so that two texts swapped between
// rules (sharp bound where flat is meant) fail the build too. The rules are
// listed with their left-hand symbol, which must be the one the tables give
// the text, and the words of each name (split where a capital starts one)
// must agree with the text through the words below: a word of the first
// list stands for that many of its symbol on the right-hand side, and the
// right-hand side has exactly as many as the name's words stand for (a
// `kToneSharp` has one "#", a `kTupletDoubleDotted` two "."); a word of the
// second list asks for its symbol somewhere on the right-hand side (an empty
// one for "Empty" and "Omitted"). Two rules of one left-hand side must have
// names far enough apart that neither name fits the other's text.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "parse/tables.hpp"

namespace nuvor::parse {

// clang-format off
#define NUVOR_RULES(X) \
  X(Start,       Accept,                 "S' : mml") \
  X(Mml,         PieceEmpty,             "mml :") \
  X(Mml,         PieceElement,           "mml : mml element") \
  X(Element,     KeySharps,              "element : : # DIGIT :") \
  X(Element,     KeyPlus,                "element : : + DIGIT :") \
  X(Element,     KeyFlats,               "element : : - DIGIT :") \
  X(Element,     KeyBare,                "element : : DIGIT :") \
  X(Element,     TimeSignature,          "element : : DIGIT / DIGIT :") \
  X(Element,     BarLine,                "element : |") \
  X(Element,     UnderscoreTone,         "element : _ tone") \
  X(Element,     NoteElement,            "element : note") \
  X(Element,     MNumber,                "element : M DIGIT") \
  X(Element,     OctElement,             "element : oct") \
  X(Element,     SNumber,                "element : S DIGIT") \
  X(Element,     Volume,                 "element : V DIGIT") \
  X(Element,     DefaultLength,          "element : L DIGIT") \
  X(Element,     Gate,                   "element : Q DIGIT") \
  X(Element,     Tempo,                  "element : T DIGIT") \
  X(Element,     AtNumber,               "element : @ DIGIT") \
  X(Element,     AtVolume,               "element : @ V DIGIT") \
  X(Element,     AtWNumber,              "element : @ W DIGIT") \
  X(Element,     MAlone,                 "element : M") \
  X(Element,     MF,                     "element : M F") \
  X(Element,     MB,                     "element : M B") \
  X(Element,     YPair,                  "element : Y DIGIT , DIGIT") \
  X(Element,     ZPair,                  "element : Z DIGIT , DIGIT") \
  X(Element,     Bang,                   "element : !") \
  X(Element,     ErrorElement,           "element : error") \
  X(Note,        NoteToneLength,         "note : tone length") \
  X(Note,        Sequence,               "note : tone * length") \
  X(Note,        Tuplet,                 "note : { tones } DIGIT") \
  X(Note,        TupletTied,             "note : { tones } DIGIT ^") \
  X(Note,        TupletDotted,           "note : { tones } DIGIT .") \
  X(Note,        TupletDottedTied,       "note : { tones } DIGIT . ^") \
  X(Note,        TupletDoubleDotted,     "note : { tones } DIGIT . .") \
  X(Note,        TupletDoubleDottedTied, "note : { tones } DIGIT . . ^") \
  X(Tones,       TonesEmpty,             "tones :") \
  X(Tones,       TonesAddTone,           "tones : tones tone") \
  X(Tones,       TonesAddOct,            "tones : tones oct") \
  X(Tone,        ToneLetter,             "tone : TONE") \
  X(Tone,        ToneSharp,              "tone : TONE #") \
  X(Tone,        TonePlus,               "tone : TONE +") \
  X(Tone,        ToneFlat,               "tone : TONE -") \
  X(Tone,        ToneNatural,            "tone : TONE =") \
  X(Tone,        ToneKeyNumber,          "tone : K DIGIT") \
  X(GroupOpen,   GroupOpen,              ".1 :") \
  X(GroupClose,  GroupClose,             ".2 :") \
  X(Tone,        ToneChord,              "tone : ( .1 tones .2 )") \
  X(Lengthes,    ListEmpty,              "lengthes :") \
  X(Lengthes,    ListFirst,              "lengthes : length_element") \
  X(Lengthes,    ListMore,               "lengthes : lengthes length_element") \
  X(LengthElement, ListBarMark,          "length_element : |") \
  X(LengthElement, ListNote,             "length_element : note") \
  X(Length,      LengthPlain,            "length : leng") \
  X(Length,      LengthTied,             "length : leng ^") \
  X(ListOpen,    ListOpen,               ".3 :") \
  X(Length,      LengthRhythm,           "length : [ .3 lengthes ]") \
  X(Leng,        LengPlain,              "leng : digit") \
  X(Leng,        LengDotted,             "leng : digit .") \
  X(Leng,        LengDoubleDotted,       "leng : digit . .") \
  X(Leng,        LengTripleDotted,       "leng : digit . . .") \
  X(DigitSymbol, DigitOmitted,           "digit :") \
  X(DigitSymbol, DigitWritten,           "digit : DIGIT") \
  X(Oct,         OctaveSet,              "oct : O DIGIT") \
  X(Oct,         OctaveUp,               "oct : >") \
  X(Oct,         OctaveDown,             "oct : <")
// clang-format on

// The number of the rule with this text; the build fails if there is none.
constexpr int rule_named(std::string_view text) {
  for (int rule = 0; rule < kRuleCount; ++rule) {
    // The whole text must match, spaces included: "tone : TONE" does not find "tone : TONE #", and
    // an empty rule's text ends at its colon.
    if (kRules[rule].text == text) return rule;
  }
  // An enumerator's value must be a constant expression, which may not reach a throw; a call
  // evaluated at run time would throw instead.
  throw "no rule has this text";
}

enum class Rule : std::uint8_t {
#define NUVOR_RULE_NAMED(LHS, NAME, TEXT) k##NAME = rule_named(TEXT),
  NUVOR_RULES(NUVOR_RULE_NAMED)
#undef NUVOR_RULE_NAMED
};

// Undoes the cast the engine makes from a table's rule number to a Rule.
constexpr int number_of(Rule rule) {
  return static_cast<int>(rule);
}

constexpr const GrammarRule& grammar_rule(Rule rule) {
  return kRules[number_of(rule)];
}

namespace rule_names {

// A word that stands for `count` of `symbol` on the right-hand side.
struct CountedWord {
  std::string_view word;
  std::string_view symbol;
  int count;
};
inline constexpr CountedWord kCountedWords[] = {
    {"Sharp", "#", 1},  {"Sharps", "#", 1},     {"Plus", "+", 1},      {"Flat", "-", 1},
    {"Flats", "-", 1},  {"Natural", "=", 1},    {"Tied", "^", 1},      {"Dotted", ".", 1},
    {"Double", ".", 1}, {"Triple", ".", 2},     {"Bar", "|", 1},       {"Up", ">", 1},
    {"Down", "<", 1},   {"Volume", "V", 1},     {"Gate", "Q", 1},      {"Tempo", "T", 1},
    {"Time", "/", 1},   {"Bang", "!", 1},       {"Error", "error", 1}, {"Sequence", "*", 1},
    {"Tuplet", "{", 1}, {"Underscore", "_", 1}, {"At", "@", 1},        {"W", "W", 1},
    {"M", "M", 1},      {"F", "F", 1},          {"B", "B", 1},         {"S", "S", 1},
    {"Y", "Y", 1},      {"Z", "Z", 1},          {"Default", "L", 1},   {"Rhythm", "[", 1},
    {"Chord", "(", 1},  {"Oct", "oct", 1},
};

// A word that asks for its symbol on the right-hand side; "" for an empty one.
struct AskingWord {
  std::string_view word;
  std::string_view symbol;
};
inline constexpr AskingWord kAskingWords[] = {
    {"Number", "DIGIT"}, {"Written", "DIGIT"}, {"Letter", "TONE"}, {"More", "lengthes"},
    {"Add", "tones"},    {"Bare", ":"},        {"Empty", ""},      {"Omitted", ""},
};

// The right-hand side of a rule's text: what follows "lhs :".
constexpr std::string_view right_side(std::string_view text) {
  const std::size_t colon = text.find(" :");
  const std::string_view rest = text.substr(colon + 2);
  return rest.empty() ? rest : rest.substr(1);
}

// Calls `visit` with each blank-separated symbol of `side`.
template <typename Visit>
constexpr void each_symbol(std::string_view side, Visit visit) {
  while (!side.empty()) {
    const std::size_t blank = side.find(' ');
    visit(side.substr(0, blank));
    if (blank == std::string_view::npos) break;
    side.remove_prefix(blank + 1);
  }
}

// Calls `visit` with each word of a name: a capital and what follows it up
// to the next capital.
template <typename Visit>
constexpr void each_word(std::string_view name, Visit visit) {
  std::size_t start = 0;
  for (std::size_t i = 1; i <= name.size(); ++i) {
    if (i == name.size() || (name[i] >= 'A' && name[i] <= 'Z')) {
      visit(name.substr(start, i - start));
      start = i;
    }
  }
}

constexpr int symbols_in(std::string_view side, std::string_view symbol) {
  int count = 0;
  each_symbol(side, [&](std::string_view s) { count += s == symbol ? 1 : 0; });
  return count;
}

// Whether the name fits the text through the words above.
constexpr bool name_fits(std::string_view name, std::string_view text) {
  const std::string_view side = right_side(text);
  for (const CountedWord& counted : kCountedWords) {
    int wanted = 0;
    each_word(name, [&](std::string_view word) {
      for (const CountedWord& w : kCountedWords) {
        if (w.word == word && w.symbol == counted.symbol) wanted += w.count;
      }
    });
    if (wanted != symbols_in(side, counted.symbol)) return false;
  }
  bool asked_for = true;
  each_word(name, [&](std::string_view word) {
    for (const AskingWord& w : kAskingWords) {
      if (w.word != word) continue;
      asked_for = asked_for && (w.symbol.empty() ? side.empty() : symbols_in(side, w.symbol) > 0);
    }
  });
  return asked_for;
}

struct NamedRule {
  Symbol lhs;
  std::string_view name;
  std::string_view text;
};
inline constexpr NamedRule kNamedRules[] = {
#define NUVOR_NAMED_RULE(LHS, NAME, TEXT) {Symbol::k##LHS, #NAME, TEXT},
    NUVOR_RULES(NUVOR_NAMED_RULE)
#undef NUVOR_NAMED_RULE
};

// Whether the rule's text could be swapped with another rule's of its
// left-hand side without either name noticing.
constexpr bool swappable(const NamedRule& rule) {
  for (const NamedRule& other : kNamedRules) {
    if (other.name == rule.name || other.lhs != rule.lhs) continue;
    if (name_fits(rule.name, other.text) && name_fits(other.name, rule.text)) return true;
  }
  return false;
}

}  // namespace rule_names

#define NUVOR_CHECK_RULE_NAME(LHS, NAME, TEXT)                              \
  static_assert(kRules[rule_named(TEXT)].lhs == Symbol::k##LHS,             \
                "rule k" #NAME ": the tables give \"" TEXT                  \
                "\" another left-hand symbol than " #LHS);                  \
  static_assert(rule_names::name_fits(#NAME, TEXT),                         \
                "rule k" #NAME ": the name does not fit its text \"" TEXT   \
                "\" (see the words in rule_names)");                        \
  static_assert(!rule_names::swappable({Symbol::k##LHS, #NAME, TEXT}),      \
                "rule k" #NAME                                              \
                ": another rule's text fits this name, and this text that " \
                "rule's name: name them apart");
NUVOR_RULES(NUVOR_CHECK_RULE_NAME)
#undef NUVOR_CHECK_RULE_NAME

namespace rule_names {

constexpr int times_named(int rule) {
  int named = 0;
  for (const NamedRule& r : kNamedRules) named += rule_named(r.text) == rule ? 1 : 0;
  return named;
}

// Every rule of the tables has one name. (Where one has none, or two, the
// compiler's note on this instantiation gives the rule's number.)
template <int kRule>
constexpr bool named_once() {
  static_assert(times_named(kRule) == 1,
                "a rule of the tables (numbered as in kRules, see the instantiation below) has "
                "no name in NUVOR_RULES, or more than one");
  return true;
}
template <std::size_t... kRule>
constexpr bool each_named_once(std::index_sequence<kRule...>) {
  return (named_once<static_cast<int>(kRule)>() && ...);
}
static_assert(each_named_once(std::make_index_sequence<kRuleCount>{}),
              "every rule of the tables is named once in NUVOR_RULES");

}  // namespace rule_names

}  // namespace nuvor::parse
