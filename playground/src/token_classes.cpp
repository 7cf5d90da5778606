/*
 * Cuts a source text into coloured tokens in one pass from front to back. The scanner's byte table
 * decides what each byte starts; bytes that are plain character tokens are classed one by one,
 * against a table built at compile time from the parser's actions. Tokens go straight into the
 * caller's vector, in ascending order without overlap, and blanks, line ends and carriage returns
 * leave gaps between them.
 */
#include "token_classes.hpp"

#include <array>
#include <string_view>

#include "parse/tables.hpp"
#include "scan/scanner.hpp"

namespace nuvor::playground {

namespace {

// Which character codes the grammar shifts anywhere.
constexpr std::array<bool, 256> grammar_characters() {
  std::array<bool, 256> known{};
  for (const parse::ActionPair& pair : parse::kActionPairs) {
    // Tokens outside 1 to 255 are not character codes; skipping them also keeps the index inside
    // the array.
    if (pair.token > 0 && pair.token < 256) known[static_cast<std::size_t>(pair.token)] = true;
  }
  return known;
}
constexpr std::array<bool, 256> kGrammarCharacters = grammar_characters();

TokenClass class_of_character(unsigned char c) {
  constexpr std::string_view kBrackets = "()[]{}";
  constexpr std::string_view kMarks = "#+-.^_<>";
  // Asked first, so a bracket, mark or letter that the grammar never takes is unknown whatever its
  // shape. The mask keeps the index below 256.
  if (!kGrammarCharacters[kByteMeanings.of[c].token & 0xFF]) return TokenClass::kUnknown;
  if (c == '|') return TokenClass::kBarLine;
  if (kBrackets.find(static_cast<char>(c)) != std::string_view::npos) return TokenClass::kBracket;
  if (kMarks.find(static_cast<char>(c)) != std::string_view::npos) return TokenClass::kAccidental;
  const unsigned char folded = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
  if (folded >= 'A' && folded <= 'Z') return TokenClass::kDirective;
  return TokenClass::kPunctuation;
}

struct TokenList {
  std::vector<std::int32_t>& out;
  void add(std::size_t from, std::size_t to, TokenClass kind) {
    out.push_back(static_cast<std::int32_t>(from));
    out.push_back(static_cast<std::int32_t>(to));
    out.push_back(static_cast<std::int32_t>(kind));
  }
};

}  // namespace

void scan_token_classes(std::string_view text, std::vector<std::int32_t>& tokens) {
  tokens.clear();
  TokenList list{tokens};
  // Between two tokens only the first quote opens quoted text; one right
  // after it is a token of its own (Scanner::find).
  bool quote_opens = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == 26 || c == 0) {  // Ctrl-Z ends the text; a NUL ends the parse
      list.add(at, text.size(), TokenClass::kEnd);
      return;
    }
    if (c == '\r') {  // the text reader drops carriage returns
      ++at;
      continue;
    }
    const ByteMeaning& m = kByteMeanings.of[c];
    switch (m.kind) {
      case ByteMeaning::kBlank:
      case ByteMeaning::kNewline:
      case ByteMeaning::kNul:
        ++at;
        continue;
      case ByteMeaning::kQuote: {
        // Leaving the switch makes this quote a one-byte token below, which lets the next quote
        // open text again. In "a""b" the text is bytes 0 to 2, the quote at 3 stands alone and the
        // one at 5 opens. Blanks between do not reset the flag.
        if (!quote_opens) break;
        const std::size_t close = text.find('"', at + 1);
        // Without a closing quote the text runs to the end of the source.
        const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
        list.add(at, end, TokenClass::kText);
        at = end;
        quote_opens = false;
        continue;
      }
      case ByteMeaning::kLetter:
        list.add(at, at + 1, m.value == REST_TONE ? TokenClass::kRest : TokenClass::kNote);
        ++at;
        quote_opens = true;
        continue;
      case ByteMeaning::kDigit: {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        list.add(at, end, TokenClass::kNumber);
        at = end;
        quote_opens = true;
        continue;
      }
      case ByteMeaning::kToken:
        break;
    }
    list.add(at, at + 1, class_of_character(c));
    ++at;
    quote_opens = true;
  }
}

}  // namespace nuvor::playground
