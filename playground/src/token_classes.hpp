// The text of a source cut into the scanner's tokens, for colouring it: the
// same byte meanings the scanner reads (scan/scanner.hpp), the grammar's own
// character tokens (parse/tables.hpp), and quoted text as the scanner skips
// it. Each token is three 32-bit numbers: its first byte, the byte after
// it, and its class.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace nuvor::playground {

enum class TokenClass : std::int32_t {
  kNote,         // a note letter A to G
  kRest,         // P or R
  kNumber,       // a run of digits: a length, an octave, a setting
  kText,         // quoted text, quotes included
  kBarLine,      // |
  kBracket,      // ( ) [ ] { }: chords, rhythm lists, tuplets
  kAccidental,   // # + - and the other marks that change a note: . ^ _ < >
  kDirective,    // a letter that starts a setting: T V L O Q ...
  kPunctuation,  // any other character the grammar takes: : / , = ...
  kUnknown,      // a character the grammar takes nowhere
  kEnd,          // a NUL byte or Ctrl-Z: the piece ends here
};

// Appends the tokens of `text` to `tokens` (cleared first).
void scan_token_classes(std::string_view text, std::vector<std::int32_t>& tokens);

}  // namespace nuvor::playground
