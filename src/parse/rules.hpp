// The grammar's rules by name. Each name stands for what reducing the rule
// builds, and its number is looked up from the rule's text in the tables
// when the program is built: a text that no rule has fails the build, so a
// name can never be tied to the wrong rule.
#pragma once

#include <cstdint>
#include <string_view>

#include "parse/tables.hpp"

namespace nuvor::parse {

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

// The values follow the tables, so the order of these lines is free, but a text changed in the
// tables must change here too. A rule number above 255 would not fit the base type and fails the
// build.
enum class Rule : std::uint8_t {
  kAccept = rule_named("S' : mml"),
  // The piece starts empty and takes in one element at a time: each kPieceElement pops two entries
  // and pushes one, so the stacks do not grow with the number of elements.
  kPieceEmpty = rule_named("mml :"),
  kPieceElement = rule_named("mml : mml element"),
  kKeySharps = rule_named("element : : # DIGIT :"),
  kKeySharpsPlus = rule_named("element : : + DIGIT :"),
  kKeyFlats = rule_named("element : : - DIGIT :"),
  kKeySharpsBare = rule_named("element : : DIGIT :"),
  kTimeSignature = rule_named("element : : DIGIT / DIGIT :"),
  kBarLine = rule_named("element : |"),
  kUnderscoreTone = rule_named("element : _ tone"),
  kNoteElement = rule_named("element : note"),
  kMNumber = rule_named("element : M DIGIT"),
  kOctaveElement = rule_named("element : oct"),
  kSNumber = rule_named("element : S DIGIT"),
  kVolume = rule_named("element : V DIGIT"),
  kDefaultLength = rule_named("element : L DIGIT"),
  kGate = rule_named("element : Q DIGIT"),
  kTempo = rule_named("element : T DIGIT"),
  kAtNumber = rule_named("element : @ DIGIT"),
  kVolumeExact = rule_named("element : @ V DIGIT"),
  kAtWNumber = rule_named("element : @ W DIGIT"),
  kMAlone = rule_named("element : M"),
  kMF = rule_named("element : M F"),
  kMB = rule_named("element : M B"),
  kYPair = rule_named("element : Y DIGIT , DIGIT"),
  kZPair = rule_named("element : Z DIGIT , DIGIT"),
  kBang = rule_named("element : !"),
  // Recovery puts the error token in the lookahead's place; once a state shifts it, this rule
  // makes it an element and the parse goes on with the token held back.
  kErrorElement = rule_named("element : error"),
  kNoteToneLength = rule_named("note : tone length"),
  kSequence = rule_named("note : tone * length"),
  kTuplet = rule_named("note : { tones } DIGIT"),
  kTupletTied = rule_named("note : { tones } DIGIT ^"),
  kTupletDotted = rule_named("note : { tones } DIGIT ."),
  kTupletDottedTied = rule_named("note : { tones } DIGIT . ^"),
  kTupletDoubleDotted = rule_named("note : { tones } DIGIT . ."),
  kTupletDoubleDottedTied = rule_named("note : { tones } DIGIT . . ^"),
  kTonesEmpty = rule_named("tones :"),
  kTonesAddTone = rule_named("tones : tones tone"),
  kTonesAddOctave = rule_named("tones : tones oct"),
  kToneLetter = rule_named("tone : TONE"),
  kToneSharp = rule_named("tone : TONE #"),
  kTonePlus = rule_named("tone : TONE +"),
  kToneFlat = rule_named("tone : TONE -"),
  kToneNatural = rule_named("tone : TONE ="),
  kToneKeyNumber = rule_named("tone : K DIGIT"),
  // An empty rule reduced in the middle of kToneGroup, so its action runs before the tones are
  // read. It still pushes an entry: kToneGroup pops five, not three, and its preset value is that
  // of the parenthesis.
  kGroupOpen = rule_named(".1 :"),
  kGroupClose = rule_named(".2 :"),
  kToneGroup = rule_named("tone : ( .1 tones .2 )"),
  kListEmpty = rule_named("lengthes :"),
  kListFirst = rule_named("lengthes : length_element"),
  kListMore = rule_named("lengthes : lengthes length_element"),
  kListBarMark = rule_named("length_element : |"),
  kListNote = rule_named("length_element : note"),
  kLengthPlain = rule_named("length : leng"),
  kLengthTied = rule_named("length : leng ^"),
  kListOpen = rule_named(".3 :"),
  kLengthList = rule_named("length : [ .3 lengthes ]"),
  kLengPlain = rule_named("leng : digit"),
  kLengDotted = rule_named("leng : digit ."),
  kLengDoubleDotted = rule_named("leng : digit . ."),
  kLengTripleDotted = rule_named("leng : digit . . ."),
  // Stands in when no number is written, so that kLengPlain and the dotted rules find a digit
  // either way.
  kDigitDefault = rule_named("digit :"),
  kDigitWritten = rule_named("digit : DIGIT"),
  kOctaveSet = rule_named("oct : O DIGIT"),
  kOctaveUp = rule_named("oct : >"),
  kOctaveDown = rule_named("oct : <"),
};

// Undoes the cast the engine makes from a table's rule number to a Rule.
constexpr int number_of(Rule rule) {
  return static_cast<int>(rule);
}

constexpr const GrammarRule& grammar_rule(Rule rule) {
  return kRules[number_of(rule)];
}

}  // namespace nuvor::parse
