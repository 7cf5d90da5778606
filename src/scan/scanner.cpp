#include "scan/scanner.hpp"

#include "parse/tables.hpp"
#include "score/score_state.hpp"

namespace nuvor {

namespace {

constexpr bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n';
}
constexpr bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// Scale steps of the note letters A to G: A = 5, B = 6, C = 0 ... G = 4.
constexpr std::int16_t kLetterStep[7] = {5, 6, 0, 1, 2, 3, 4};

}  // namespace

int Scanner::skip_blanks(int c) {
  while (is_blank(c)) {
    if (c == '\n') ++lineno_;
    c = in_.get();
  }
  return c;
}

bool Scanner::copy_quoted_text() {
  const std::int64_t opened_on = lineno_;
  char piece[256];
  std::size_t len = 0;
  for (;;) {
    const int c = in_.get();
    if (c == '"' || c == TextReader::kEnd) {
      if (len != 0) listing_.quoted_text(std::string_view(piece, len));
      listing_.quoted_text_end();
      if (c == TextReader::kEnd) {
        // The text stays in the listing; the piece ends as at the end of the file.
        console_.warn_at("Unclosed Quote", opened_on);
        return false;
      }
      return true;
    }
    if (c == '\n') ++lineno_;
    piece[len++] = static_cast<char>(c);
    if (len == sizeof piece) {
      listing_.quoted_text(std::string_view(piece, len));
      len = 0;
    }
  }
}

void Scanner::read_number(int first_digit) {
  // Only the low 16 bits are kept, so the value may wrap as digits arrive.
  std::uint16_t value = static_cast<std::uint16_t>(first_digit - '0');
  for (;;) {
    const int c = in_.get();
    if (!is_digit(c)) {
      if (c != TextReader::kEnd) in_.unget();
      break;
    }
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
  }
  yylval_ = wrap16(value);
}

int Scanner::next() {
  int c = skip_blanks(in_.get());
  if (c == '"') {
    if (!copy_quoted_text()) return -1;
    // Not tested for a quote again: a second one is a token of its own.
    c = skip_blanks(in_.get());
  }
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (is_digit(c)) {
    read_number(c);
    return parse::kDigit;
  }
  if (c >= 'A' && c <= 'G') {
    yylval_ = kLetterStep[c - 'A'];
    return parse::kTone;
  }
  if (c == 'P' || c == 'R') {
    yylval_ = REST_TONE;
    return parse::kTone;
  }
  return c;  // -1 at the end, 0 for NUL, the byte otherwise
}

}  // namespace nuvor
