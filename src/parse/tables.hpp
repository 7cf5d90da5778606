// The grammar of the notation as constant tables: the action pairs shared
// by all parser states, the goto lists and the rules.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nuvor::parse {

// Named tokens; every other token is its character code.
inline constexpr std::int16_t kEof = 257;
inline constexpr std::int16_t kError = 258;
inline constexpr std::int16_t kTone = 259;
inline constexpr std::int16_t kOct = 260;  // declared, never produced
inline constexpr std::int16_t kDigit = 261;

// The token of a list entry that continues the list elsewhere.
inline constexpr std::int16_t kContinuation = 256;

// Actions: below 20000 shift to that state; 20000 accept; 20000 + R reduce
// by rule R; -1 error.
inline constexpr std::int16_t kAccept = 20000;
inline constexpr std::int16_t kErrorAction = -1;

struct ActionPair {
  std::int16_t token;
  std::int16_t action;
};

inline constexpr int kActionPairCount = 185;
extern const std::array<ActionPair, kActionPairCount> kActionPairs;

enum class Symbol : std::uint8_t {
  kStart,
  kMml,
  kElement,
  kNote,
  kTones,
  kTone,
  kGroupOpen,   // the marker right after '(' of a group of tones
  kGroupClose,  // the marker just before its ')'
  kLengthes,
  kLengthElement,
  kLength,
  kListOpen,  // the marker right after '[' of a rhythm list
  kLeng,
  kDigitSymbol,
  kOct,
};

struct GotoEntry {
  std::int16_t from_state;  // -1 matches any state
  std::int16_t to_state;
};

// The goto list of a left-hand symbol, ended by (-1, -1).
const GotoEntry* goto_list(Symbol symbol);

struct Rule {
  std::int8_t length;  // number of right-hand symbols
  Symbol lhs;
  std::string_view text;
};

inline constexpr int kRuleCount = 66;
extern const std::array<Rule, kRuleCount> kRules;

}  // namespace nuvor::parse
