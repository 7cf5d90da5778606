// The source read the way the scanner reads it (its own table of byte
// meanings, scan/scanner.hpp), each token given the class an editor colours:
// note and rest letters, accidentals, lengths, dots, ties, octave marks,
// directives and their numbers, bar lines, brackets and quoted text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "io/source_place.hpp"
#include "lsp/text_document.hpp"

namespace nuvor::lsp {

enum class TokenClass : std::uint8_t {
  kNote,
  kRest,
  kAccidental,
  kLength,
  kDot,
  kTie,
  kOctave,
  kDirective,
  kNumber,
  kBarLine,
  kBracket,
  kText,
  kOther,  // a character the notation has no use for, or a mark with no class
};

// The names the server's legend gives the classes, in the order above.
inline constexpr std::string_view kTokenClassNames[] = {
    "note",      "rest",   "accidental", "length",  "dot",  "tie",  "octave",
    "directive", "number", "barLine",    "bracket", "text", "other"};

struct SourceToken {
  std::size_t offset;
  std::size_t bytes;
  TokenClass kind;
};

// Every token of `text` from `from` on, in order, until the scanner would
// stop (the end, a NUL or a Ctrl-Z). `each` returns false to stop early. A
// quoted text is one token with its quotes, line breaks and all.
void for_each_token(std::string_view text, std::size_t from,
                    const std::function<bool(const SourceToken&)>& each);

// The scanner's token at `at`: its end, and its text with a length's dots
// and tie.
SourcePlace token_end(const TextDocument& document, SourcePlace at);
std::string token_text_at(const TextDocument& document, SourcePlace at);
// True when nothing but the characters of one element (no blank, no line
// break) lies between `from` and `to`.
bool same_word(const TextDocument& document, SourcePlace from, SourcePlace to);

// The token of the line that covers `at`, if any; with `offset` and `bytes`.
bool token_covering(const TextDocument& document, SourcePlace at, SourceToken& found,
                    SourceToken* before);

}  // namespace nuvor::lsp
