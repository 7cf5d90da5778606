/*
 * Splits a source into classed tokens by the scanner's own byte table, without parsing it, and
 * answers questions about the token at a place. One forward walk does the splitting and hands each
 * token to a callback that can stop it. The class of a number depends on the token before it, so
 * the place where a walk starts matters. The helpers at the end turn places into byte offsets; two
 * of them use the walk and two read the bytes directly.
 */
#include "lsp/source_tokens.hpp"

#include <string_view>

#include "scan/scanner.hpp"

namespace nuvor::lsp {

namespace {

// This byte ends the walk wherever it stands outside a quoted text, as a NUL does.
constexpr unsigned char kCtrlZ = 26;

TokenClass character_class(int token) {
  switch (token) {
    case '#':
    case '+':
    case '-':
    case '=':
      return TokenClass::kAccidental;
    case '.':
      return TokenClass::kDot;
    case '^':
      return TokenClass::kTie;
    case 'O':
    case '>':
    case '<':
      return TokenClass::kOctave;
    case '|':
      return TokenClass::kBarLine;
    case '(':
    case ')':
    case '{':
    case '}':
    case '[':
    case ']':
      return TokenClass::kBracket;
    case ':':
    case '/':
    case ',':
    case 'K':
    case 'M':
    case 'S':
    case 'V':
    case 'L':
    case 'Q':
    case 'T':
    case '@':
    case 'Y':
    case 'Z':
    case '!':
    case '_':
    case 'W':
      return TokenClass::kDirective;
    default:
      return TokenClass::kOther;
  }
}

// A number is a length after a note or a length mark, the octave after O,
// and a directive's number after a directive.
TokenClass number_class(TokenClass before) {
  // Numbers pass their class on: in T120 130 the second number follows a number and stays one,
  // while in c4 the 4 is a length. With nothing before it a number counts as a length.
  switch (before) {
    case TokenClass::kDirective:
    case TokenClass::kNumber:
      return TokenClass::kNumber;
    case TokenClass::kOctave:
      return TokenClass::kOctave;
    default:
      return TokenClass::kLength;
  }
}

bool is_blank(unsigned char byte) {
  const auto kind = kByteMeanings.of[byte].kind;
  // The walk below meets the carriage return among the table's tokens, so it has to be named here
  // beside the two blank kinds.
  return kind == ByteMeaning::kBlank || kind == ByteMeaning::kNewline || byte == '\r';
}

}  // namespace

// `from` should be the start of a token, as a walk begun inside a quoted text would read its words
// as notes. Offsets handed to `each` count from the start of `text`, not from `from`.
void for_each_token(std::string_view text, std::size_t from,
                    const std::function<bool(const SourceToken&)>& each) {
  TokenClass last = TokenClass::kOther;
  std::size_t at = from;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == kCtrlZ) return;
    const ByteMeaning& meaning = kByteMeanings.of[byte];
    SourceToken token{at, 1, TokenClass::kOther};
    switch (meaning.kind) {
      case ByteMeaning::kBlank:
      case ByteMeaning::kNewline:
        ++at;
        // Blanks leave `last` alone, so in O 4 the number is still an octave.
        continue;
      case ByteMeaning::kNul:
        return;
      case ByteMeaning::kLetter:
        token.kind = meaning.value == REST_TONE ? TokenClass::kRest : TokenClass::kNote;
        break;
      case ByteMeaning::kDigit: {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        token.bytes = end - at;
        token.kind = number_class(last);
        break;
      }
      case ByteMeaning::kQuote: {
        const std::size_t close = text.find('"', at + 1);
        // The closing quote is part of the token: quotes at 5 and 9 give 5 bytes. A text never
        // closed runs to the end.
        token.bytes = (close == std::string_view::npos ? text.size() : close + 1) - at;
        token.kind = TokenClass::kText;
        break;
      }
      case ByteMeaning::kToken:
        token.kind = byte == '\r' ? TokenClass::kOther : character_class(meaning.token);
        if (byte == '\r') {
          ++at;
          continue;
        }
        break;
    }
    at += token.bytes;
    // The continuation bytes of a character the notation doesn't know
    // belong to it.
    if (token.kind == TokenClass::kOther) {
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
      token.bytes = at - token.offset;
    }
    last = token.kind;
    if (!each(token)) return;
  }
}

SourcePlace token_end(const TextDocument& document, SourcePlace at) {
  const std::size_t offset = document.offset_of(at);
  std::size_t end = offset;
  for_each_token(document.text(), offset, [&](const SourceToken& token) {
    // Only a token that starts right at the place counts. On a blank, or at the end of the text,
    // the end is the place itself and the range is empty.
    end = token.offset == offset ? token.offset + token.bytes : offset;
    return false;
  });
  return document.place_of(end);
}

// Takes the byte at the place whatever it is, then the digits, dots and ties joined to it: c4.
// from "c4. d", but just c from "c#4", as an accidental ends it.
std::string token_text_at(const TextDocument& document, SourcePlace at) {
  const std::string& text = document.text();
  const std::size_t offset = document.offset_of(at);
  if (offset >= text.size()) return {};
  std::size_t end = offset + 1;
  while (end < text.size() &&
         ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == '^'))
    ++end;
  return text.substr(offset, end - offset);
}

// Looks at the bytes from `from` up to but not including `to`. Equal places are the same word, and
// a `to` that lies before `from` is not.
bool same_word(const TextDocument& document, SourcePlace from, SourcePlace to) {
  const std::size_t a = document.offset_of(from);
  const std::size_t b = document.offset_of(to);
  for (std::size_t i = a; i < b; ++i) {
    if (is_blank(static_cast<unsigned char>(document.text()[i]))) return false;
  }
  return a <= b;
}

// `found` and `before` are written only when the answer is true. If the token is the first on its
// line, `before` gets an empty one of class kOther.
bool token_covering(const TextDocument& document, SourcePlace at, SourceToken& found,
                    SourceToken* before) {
  if (at.line == 0 || at.line > document.line_count()) return false;
  const std::size_t start = document.offset_of(SourcePlace{at.line, 1});
  const std::size_t cursor = document.offset_of(at);
  const std::size_t line_end = start + document.line_text(at.line - 1).size();
  bool covered = false;
  SourceToken previous{0, 0, TokenClass::kOther};
  // The text is cut at the line's end but not at its start, so offsets remain those of the whole
  // document. Starting at the line's first column lets a number be classed by what precedes it on
  // that line.
  for_each_token(std::string_view(document.text()).substr(0, line_end), start,
                 [&](const SourceToken& token) {
                   // The first token past the cursor ends the walk, so a cursor on a blank is
                   // covered by nothing. A cursor just after a token's last byte isn't covered by
                   // that token either.
                   if (token.offset > cursor) return false;
                   if (cursor < token.offset + token.bytes) {
                     found = token;
                     if (before != nullptr) *before = previous;
                     covered = true;
                     return false;
                   }
                   previous = token;
                   return true;
                 });
  return covered;
}

}  // namespace nuvor::lsp
