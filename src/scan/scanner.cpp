#include "scan/scanner.hpp"

namespace nuvor {

Scanner::Found Scanner::find(const unsigned char* at) {
  bool quote_opens = true;
  for (;;) {
    const ByteMeaning& m = kByteMeanings.of[*at];
    switch (m.kind) {
      case ByteMeaning::kLetter:
      case ByteMeaning::kToken:
      case ByteMeaning::kDigit:
        return {at, m.token};
      case ByteMeaning::kNewline:
        ++lineno_;
        ++at;
        continue;
      case ByteMeaning::kBlank:
        ++at;
        continue;
      case ByteMeaning::kNul:
        // A NUL inside the buffer is a byte of the source: the parse reads
        // it as the end. The one after the buffer only ends the piece read.
        if (at != in_.buffer_end()) return {at + 1, 0};
        if (!in_.refill()) return {in_.cursor(), -1};
        at = in_.cursor();
        continue;
      case ByteMeaning::kQuote: {
        // A quote right after quoted text is a token of its own.
        if (!quote_opens) return {at, m.token};
        in_.set_cursor(at + 1);
        const bool closed = copy_quoted_text();
        at = in_.cursor();
        if (!closed) return {at, -1};
        quote_opens = false;
        continue;
      }
    }
  }
}

Scanner::Read Scanner::take(const unsigned char* at, std::int16_t last_value) {
  switch (kByteMeanings.of[*at].kind) {
    case ByteMeaning::kLetter:
      return {at + 1, letter_value(at)};
    case ByteMeaning::kDigit:
      return take_number(at);
    default:
      return {at + 1, last_value};
  }
}

Scanner::Read Scanner::read_number_on(std::uint16_t value) {
  const unsigned char* at = in_.buffer_end();
  for (;;) {
    if (!in_.refill()) {
      at = in_.cursor();
      break;
    }
    at = add_digits(in_.cursor(), value);
    if (at != in_.buffer_end()) break;
  }
  return {at, static_cast<std::int16_t>(value)};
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

}  // namespace nuvor
