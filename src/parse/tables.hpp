// The grammar of the notation as constant tables: the action pairs shared
// by all parser states, the goto lists and the rules.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/tokens.hpp"

namespace nuvor::parse {

// Actions: below 20000 shift to that state; 20000 accept; 20000 + R reduce
// by rule R; -1 error.
inline constexpr std::int16_t kAccept = 20000;
// Any test for a shift has to rule this value out first: -1 also lies below 20000 and would pass
// as a shift to state -1. As a default it makes every lookahead outside the state's list a syntax
// error, as in state 30, which goes on only with a digit, '#', '+' or '-'.
inline constexpr std::int16_t kErrorAction = -1;

// With token kContinuation the action is an index to read on from, not a move of the parser, and
// such jumps can follow one another. State 165 has only ']' of its own; the pair at 167 leads to
// 145 for '|' and '{', the pair at 147 leads to 21 for kTone, 'K' and '(', and the search ends at
// 24, where the token is 0.
struct ActionPair {
  // Token 0 marks a default pair, so no real token may have that code. One-character tokens are
  // stored as the character itself.
  std::int16_t token;
  // Shifts and reductions share this field. In state 70 a '[' gives 116, a shift, while the
  // default 20061 reduces rule 61, the empty digit, so a tone without a number still gets a
  // length. The largest value, 20065, fits in 16 bits.
  std::int16_t action;
};

// The count includes the pair at 184, whose token 0 closes the list of state 183. std::array
// rejects too many entries but fills missing ones with {0, 0}, which would read as a shift to
// state 0, so count and list must change together. A pair inserted in the middle renumbers every
// state after it: shift targets, continuation targets and both columns of the goto lists have to
// follow.
inline constexpr int kActionPairCount = 185;

// The action pairs of all states. A state's number is the index of its
// default pair (token 0); its lookahead entries follow up to the next pair
// with token 0. A kContinue entry goes on at the pair its action names, so
// states share the tails of their lists.
inline constexpr std::array<ActionPair, kActionPairCount> kActionPairs = {{
    {0, 20001},            // 0
    {0, -1},               // 1
    {kEof, 20000},         // 2
    {kError, 24},          // 3
    {':', 30},             // 4
    {'|', 35},             // 5
    {'_', 36},             // 6
    {'M', 38},             // 7
    {'S', 42},             // 8
    {'V', 44},             // 9
    {'L', 46},             // 10
    {'Q', 48},             // 11
    {'T', 50},             // 12
    {'@', 52},             // 13
    {'Y', 56},             // 14
    {'Z', 58},             // 15
    {'!', 60},             // 16
    {'{', 61},             // 17
    {'O', 65},             // 18
    {'>', 67},             // 19
    {'<', 68},             // 20
    {kTone, 25},           // 21
    {'K', 62},             // 22
    {'(', 64},             // 23
    {0, 20027},            // 24
    {0, 20039},            // 25
    {'#', 76},             // 26
    {'+', 77},             // 27
    {'-', 78},             // 28
    {'=', 79},             // 29
    {0, -1},               // 30
    {kDigit, 80},          // 31
    {'#', 83},             // 32
    {'+', 85},             // 33
    {'-', 87},             // 34
    {0, 20008},            // 35
    {0, -1},               // 36
    {kContinuation, 21},   // 37
    {0, 20021},            // 38
    {kDigit, 90},          // 39
    {'F', 91},             // 40
    {'B', 92},             // 41
    {0, -1},               // 42
    {kDigit, 93},          // 43
    {0, -1},               // 44
    {kDigit, 94},          // 45
    {0, -1},               // 46
    {kDigit, 95},          // 47
    {0, -1},               // 48
    {kDigit, 96},          // 49
    {0, -1},               // 50
    {kDigit, 97},          // 51
    {0, -1},               // 52
    {kDigit, 98},          // 53
    {'V', 99},             // 54
    {'W', 101},            // 55
    {0, -1},               // 56
    {kDigit, 103},         // 57
    {0, -1},               // 58
    {kDigit, 105},         // 59
    {0, 20026},            // 60
    {0, 20036},            // 61
    {0, -1},               // 62
    {kDigit, 110},         // 63
    {0, 20045},            // 64
    {0, -1},               // 65
    {kDigit, 112},         // 66
    {0, 20064},            // 67
    {0, 20065},            // 68
    {0, 20002},            // 69
    {0, 20061},            // 70
    {'*', 114},            // 71
    {kDigit, 113},         // 72
    {'[', 116},            // 73
    {0, 20010},            // 74
    {0, 20012},            // 75
    {0, 20040},            // 76
    {0, 20041},            // 77
    {0, 20042},            // 78
    {0, 20043},            // 79
    {0, -1},               // 80
    {':', 122},            // 81
    {'/', 123},            // 82
    {0, -1},               // 83
    {kDigit, 125},         // 84
    {0, -1},               // 85
    {kDigit, 127},         // 86
    {0, -1},               // 87
    {kDigit, 129},         // 88
    {0, 20009},            // 89
    {0, 20011},            // 90
    {0, 20022},            // 91
    {0, 20023},            // 92
    {0, 20013},            // 93
    {0, 20014},            // 94
    {0, 20015},            // 95
    {0, 20016},            // 96
    {0, 20017},            // 97
    {0, 20018},            // 98
    {0, -1},               // 99
    {kDigit, 131},         // 100
    {0, -1},               // 101
    {kDigit, 132},         // 102
    {0, -1},               // 103
    {',', 133},            // 104
    {0, -1},               // 105
    {',', 135},            // 106
    {0, -1},               // 107
    {'}', 137},            // 108
    {kContinuation, 18},   // 109
    {0, 20044},            // 110
    {0, 20036},            // 111
    {0, 20063},            // 112
    {0, 20062},            // 113
    {0, 20061},            // 114
    {kContinuation, 72},   // 115
    {0, 20055},            // 116
    {0, 20028},            // 117
    {0, 20053},            // 118
    {'^', 148},            // 119
    {0, 20057},            // 120
    {'.', 149},            // 121
    {0, 20006},            // 122
    {0, -1},               // 123
    {kDigit, 151},         // 124
    {0, -1},               // 125
    {':', 153},            // 126
    {0, -1},               // 127
    {':', 154},            // 128
    {0, -1},               // 129
    {':', 155},            // 130
    {0, 20019},            // 131
    {0, 20020},            // 132
    {0, -1},               // 133
    {kDigit, 156},         // 134
    {0, -1},               // 135
    {kDigit, 157},         // 136
    {0, -1},               // 137
    {kDigit, 158},         // 138
    {0, 20037},            // 139
    {0, 20038},            // 140
    {0, 20046},            // 141
    {kContinuation, 18},   // 142
    {0, 20029},            // 143
    {0, 20048},            // 144
    {'|', 163},            // 145
    {'{', 61},             // 146
    {kContinuation, 21},   // 147
    {0, 20054},            // 148
    {0, 20058},            // 149
    {'.', 169},            // 150
    {0, -1},               // 151
    {':', 171},            // 152
    {0, 20003},            // 153
    {0, 20004},            // 154
    {0, 20005},            // 155
    {0, 20024},            // 156
    {0, 20025},            // 157
    {0, 20030},            // 158
    {'^', 172},            // 159
    {'.', 173},            // 160
    {0, -1},               // 161
    {')', 176},            // 162
    {0, 20051},            // 163
    {0, 20052},            // 164
    {0, -1},               // 165
    {']', 177},            // 166
    {kContinuation, 145},  // 167
    {0, 20049},            // 168
    {0, 20059},            // 169
    {'.', 179},            // 170
    {0, 20007},            // 171
    {0, 20031},            // 172
    {0, 20032},            // 173
    {'^', 180},            // 174
    {'.', 181},            // 175
    {0, 20047},            // 176
    {0, 20056},            // 177
    {0, 20050},            // 178
    {0, 20060},            // 179
    {0, 20033},            // 180
    {0, 20034},            // 181
    {'^', 183},            // 182
    {0, 20035},            // 183
    {0, 0},                // 184
}};

// These are the left-hand sides of kRules. A new symbol also needs a goto list and a case in
// goto_list.
enum class Symbol : std::uint8_t {
  // No action in the table reduces rule 0: in state 1, kEof gives 20000, which accepts instead.
  // That is why this symbol's goto list holds nothing but its end.
  kStart,
  // The list starts empty by rule 1 and takes in one element at a time by rule 2, so the stack
  // returns to the same depth after each element, however long the source is.
  kMml,
  kElement,
  // A note is either an element of its own or an entry of a rhythm list. After a '{' group the
  // DIGIT is required (rules 30 to 35), while after a tone the number may be left out.
  kNote,
  // Starts empty by rule 36, so both kinds of group may hold no tones at all, and grows by a tone
  // or an octave change.
  kTones,
  // Not the same as the token kTone in kActionPairs: this symbol also covers that token with a
  // sign after it, K DIGIT and a whole '(' group.
  kTone,
  // Rule 45 has no right-hand symbols, so its action runs when '(' has been shifted and before any
  // tone of the group is reduced.
  kGroupOpen,   // the marker right after '(' of a group of tones
  // State 141 reduces this by default as soon as the lookahead can't extend the tones, so its
  // action runs before the ')' is checked. State 161 is where any token but ')' becomes an error.
  kGroupClose,  // the marker just before its ')'
  // May be empty: in state 144 a ']' falls to the default, rule 48, and state 165 then shifts it.
  // When an entry comes first, rule 49 starts the list instead.
  kLengthes,
  kLengthElement,
  // Either a leng with an optional '^' or a rhythm list in brackets. State 114, after '*',
  // continues at 72 and so past the '*' entry at 71, which keeps a second '*' from being accepted.
  kLength,
  kListOpen,  // the marker right after '[' of a rhythm list
  // A digit with up to three dots: each '.' shifts one state further, 120 to 149 to 169 to 179,
  // and those states reduce rules 57 to 60 in turn.
  kLeng,
  // Unlike the token kDigit this symbol can be empty (rule 61), so dots can follow a tone
  // directly, with no number before them.
  kDigitSymbol,
  kOct,
};

// A reduction first takes as many states off the stack as its rule is long, then looks up the
// state left on top. Rule 28 in state 117 removes 117 and 70; with state 1 beneath them, kGotoNote
// leads to 74.
struct GotoEntry {
  // In the lists below -1 stands only in the closing entry, so a search that gets that far has
  // found no state. A real entry with -1 would have to come last, since nothing after it could be
  // reached.
  std::int16_t from_state;  // -1 matches any state
  std::int16_t to_state;
};

// For each left-hand symbol: which state follows its reduction, by the
// state uncovered underneath. The (-1, -1) entry ends each list.
inline constexpr GotoEntry kGotoMml[] = {{0, 1}, {-1, -1}};
// State 69 reduces rule 2, which removes 69 and 1 and uncovers 0; kGotoMml then leads back to 1,
// ready for the next element.
inline constexpr GotoEntry kGotoElement[] = {{1, 69}, {-1, -1}};
// The same symbol ends differently by context: from 1 it becomes an element (rule 10 in state 74),
// from 144 or 165 an entry of a rhythm list (rule 52 in state 164).
inline constexpr GotoEntry kGotoNote[] = {{1, 74}, {144, 164}, {165, 164}, {-1, -1}};
// State 61 follows '{' and state 111 follows '(' with its marker. The two targets differ because
// 107 waits for '}', while 141 must reduce the closing marker first.
inline constexpr GotoEntry kGotoTones[] = {{61, 107}, {111, 141}, {-1, -1}};
// From 1, 144 and 165 the tone goes to state 70, where a length is read. After '_' (36) and inside
// groups (107, 141) it goes to states that reduce at once, so no length can follow there.
inline constexpr GotoEntry kGotoTone[] = {{1, 70},   {36, 89},  {107, 139}, {141, 139},
                                          {144, 70}, {165, 70}, {-1, -1}};
// The marker's rule is empty and removes nothing, so the state looked up is that of the '('
// itself.
inline constexpr GotoEntry kGotoGroupOpen[] = {{64, 111}, {-1, -1}};
inline constexpr GotoEntry kGotoGroupClose[] = {{141, 161}, {-1, -1}};
// Rules 48, 49 and 50 all uncover 144, the state after the list's opening marker, so one entry
// serves the empty, the new and the growing list.
inline constexpr GotoEntry kGotoLengthes[] = {{144, 165}, {-1, -1}};
// The first entry of a list goes to 168 and reduces rule 49; later ones go to 178 and reduce rule
// 50.
inline constexpr GotoEntry kGotoLengthElement[] = {{144, 168}, {165, 178}, {-1, -1}};
// State 117 reduces rule 28, with two symbols, and state 143 reduces rule 29, which has the '*' as
// a third.
inline constexpr GotoEntry kGotoLength[] = {{70, 117}, {114, 143}, {-1, -1}};
inline constexpr GotoEntry kGotoListOpen[] = {{116, 144}, {-1, -1}};
inline constexpr GotoEntry kGotoLeng[] = {{70, 118}, {114, 118}, {-1, -1}};
inline constexpr GotoEntry kGotoDigit[] = {{70, 120}, {114, 120}, {-1, -1}};
// An octave change stands alone as an element (75) or inside either kind of group (140), but a
// rhythm list has no entry for it.
inline constexpr GotoEntry kGotoOct[] = {{1, 75}, {107, 140}, {141, 140}, {-1, -1}};
inline constexpr GotoEntry kGotoStart[] = {{-1, -1}};

// The list comes back as a bare pointer without a length, so the caller has to stop at the (-1,
// -1) entry.
constexpr const GotoEntry* goto_list(Symbol symbol) {
  switch (symbol) {
    case Symbol::kStart:
      return kGotoStart;
    case Symbol::kMml:
      return kGotoMml;
    case Symbol::kElement:
      return kGotoElement;
    case Symbol::kNote:
      return kGotoNote;
    case Symbol::kTones:
      return kGotoTones;
    case Symbol::kTone:
      return kGotoTone;
    case Symbol::kGroupOpen:
      return kGotoGroupOpen;
    case Symbol::kGroupClose:
      return kGotoGroupClose;
    case Symbol::kLengthes:
      return kGotoLengthes;
    case Symbol::kLengthElement:
      return kGotoLengthElement;
    case Symbol::kLength:
      return kGotoLength;
    case Symbol::kListOpen:
      return kGotoListOpen;
    case Symbol::kLeng:
      return kGotoLeng;
    case Symbol::kDigitSymbol:
      return kGotoDigit;
    case Symbol::kOct:
      return kGotoOct;
  }
  // The switch has no default label, so a compiler that checks switches over enums can point out a
  // symbol without a case. A value outside the enumerators gets the list that holds only the
  // closing entry.
  return kGotoStart;
}

// Whether reducing a rule runs an action of the score, or changes nothing
// but the parser's stacks.
enum class Acts : bool { kNo, kYes };

struct GrammarRule {
  // Has to match the right side of the rule, or the wrong state is uncovered and the wrong goto
  // taken. Rule 7 has 5: two ':', two DIGIT and one '/'. With length 0 nothing is removed.
  std::int8_t length;  // number of right-hand symbols
  Symbol lhs;
  // The first ':' parts left side from right and later ones are tokens, so "element : : DIGIT :"
  // has three right-hand symbols.
  std::string_view text;
  Acts acts;
};

// A rule's number is its index, so action 20047 means entry 47. A rule inserted in the middle
// changes the reduce actions of all rules after it.
inline constexpr int kRuleCount = 66;

// The grammar rules: right-hand length, left-hand symbol, the text the
// trace prints and whether the rule has an action. (The entries of a
// rhythm list, rules 49 and 50, do their work in the rules of the entries
// themselves and have none of their own.)
inline constexpr std::array<GrammarRule, kRuleCount> kRules = {{
    {1, Symbol::kStart, "S' : mml", Acts::kNo},                               // 0
    {0, Symbol::kMml, "mml :", Acts::kNo},                                    // 1
    {2, Symbol::kMml, "mml : mml element", Acts::kNo},                        // 2
    {4, Symbol::kElement, "element : : # DIGIT :", Acts::kYes},               // 3
    {4, Symbol::kElement, "element : : + DIGIT :", Acts::kYes},               // 4
    {4, Symbol::kElement, "element : : - DIGIT :", Acts::kYes},               // 5
    {3, Symbol::kElement, "element : : DIGIT :", Acts::kYes},                 // 6
    {5, Symbol::kElement, "element : : DIGIT / DIGIT :", Acts::kYes},         // 7
    {1, Symbol::kElement, "element : |", Acts::kYes},                         // 8
    {2, Symbol::kElement, "element : _ tone", Acts::kNo},                     // 9
    {1, Symbol::kElement, "element : note", Acts::kYes},                      // 10
    {2, Symbol::kElement, "element : M DIGIT", Acts::kNo},                    // 11
    {1, Symbol::kElement, "element : oct", Acts::kNo},                        // 12
    {2, Symbol::kElement, "element : S DIGIT", Acts::kNo},                    // 13
    {2, Symbol::kElement, "element : V DIGIT", Acts::kYes},                   // 14
    {2, Symbol::kElement, "element : L DIGIT", Acts::kYes},                   // 15
    {2, Symbol::kElement, "element : Q DIGIT", Acts::kYes},                   // 16
    {2, Symbol::kElement, "element : T DIGIT", Acts::kYes},                   // 17
    {2, Symbol::kElement, "element : @ DIGIT", Acts::kNo},                    // 18
    {3, Symbol::kElement, "element : @ V DIGIT", Acts::kYes},                 // 19
    {3, Symbol::kElement, "element : @ W DIGIT", Acts::kNo},                  // 20
    {1, Symbol::kElement, "element : M", Acts::kNo},                          // 21
    {2, Symbol::kElement, "element : M F", Acts::kNo},                        // 22
    {2, Symbol::kElement, "element : M B", Acts::kNo},                        // 23
    {4, Symbol::kElement, "element : Y DIGIT , DIGIT", Acts::kNo},            // 24
    {4, Symbol::kElement, "element : Z DIGIT , DIGIT", Acts::kNo},            // 25
    {1, Symbol::kElement, "element : !", Acts::kNo},                          // 26
    {1, Symbol::kElement, "element : error", Acts::kNo},                      // 27
    {2, Symbol::kNote, "note : tone length", Acts::kYes},                     // 28
    {3, Symbol::kNote, "note : tone * length", Acts::kYes},                   // 29
    {4, Symbol::kNote, "note : { tones } DIGIT", Acts::kYes},                 // 30
    {5, Symbol::kNote, "note : { tones } DIGIT ^", Acts::kYes},               // 31
    {5, Symbol::kNote, "note : { tones } DIGIT .", Acts::kYes},               // 32
    {6, Symbol::kNote, "note : { tones } DIGIT . ^", Acts::kYes},             // 33
    {6, Symbol::kNote, "note : { tones } DIGIT . .", Acts::kYes},             // 34
    {7, Symbol::kNote, "note : { tones } DIGIT . . ^", Acts::kYes},           // 35
    {0, Symbol::kTones, "tones :", Acts::kNo},                                // 36
    {2, Symbol::kTones, "tones : tones tone", Acts::kNo},                     // 37
    {2, Symbol::kTones, "tones : tones oct", Acts::kNo},                      // 38
    {1, Symbol::kTone, "tone : TONE", Acts::kYes},                            // 39
    {2, Symbol::kTone, "tone : TONE #", Acts::kYes},                          // 40
    {2, Symbol::kTone, "tone : TONE +", Acts::kYes},                          // 41
    {2, Symbol::kTone, "tone : TONE -", Acts::kYes},                          // 42
    {2, Symbol::kTone, "tone : TONE =", Acts::kYes},                          // 43
    {2, Symbol::kTone, "tone : K DIGIT", Acts::kYes},                         // 44
    {0, Symbol::kGroupOpen, ".1 :", Acts::kYes},                              // 45
    {0, Symbol::kGroupClose, ".2 :", Acts::kYes},                             // 46
    {5, Symbol::kTone, "tone : ( .1 tones .2 )", Acts::kNo},                  // 47
    {0, Symbol::kLengthes, "lengthes :", Acts::kNo},                          // 48
    {1, Symbol::kLengthes, "lengthes : length_element", Acts::kNo},           // 49
    {2, Symbol::kLengthes, "lengthes : lengthes length_element", Acts::kNo},  // 50
    {1, Symbol::kLengthElement, "length_element : |", Acts::kYes},            // 51
    {1, Symbol::kLengthElement, "length_element : note", Acts::kYes},         // 52
    {1, Symbol::kLength, "length : leng", Acts::kYes},                        // 53
    {2, Symbol::kLength, "length : leng ^", Acts::kYes},                      // 54
    {0, Symbol::kListOpen, ".3 :", Acts::kYes},                               // 55
    {4, Symbol::kLength, "length : [ .3 lengthes ]", Acts::kYes},             // 56
    {1, Symbol::kLeng, "leng : digit", Acts::kYes},                           // 57
    {2, Symbol::kLeng, "leng : digit .", Acts::kYes},                         // 58
    {3, Symbol::kLeng, "leng : digit . .", Acts::kYes},                       // 59
    {4, Symbol::kLeng, "leng : digit . . .", Acts::kYes},                     // 60
    {0, Symbol::kDigitSymbol, "digit :", Acts::kYes},                         // 61
    {1, Symbol::kDigitSymbol, "digit : DIGIT", Acts::kYes},                   // 62
    {2, Symbol::kOct, "oct : O DIGIT", Acts::kYes},                           // 63
    {1, Symbol::kOct, "oct : >", Acts::kYes},                                 // 64
    {1, Symbol::kOct, "oct : <", Acts::kYes},                                 // 65
}};

}  // namespace nuvor::parse
