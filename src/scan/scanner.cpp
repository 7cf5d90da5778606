#include "scan/scanner.hpp"

namespace nuvor {

int Scanner::scan(const unsigned char*& at, bool quote_opens) {
  for (;;) {
    const ByteMeaning& m = kByteMeanings.of[*at++];
    switch (m.kind) {
      case ByteMeaning::kLetter:
        yylval_ = m.value;
        return m.token;
      case ByteMeaning::kToken:
        return m.token;
      case ByteMeaning::kDigit:
        return read_number(at, static_cast<std::uint16_t>(m.value));
      case ByteMeaning::kNewline:
        ++lineno_;
        continue;
      case ByteMeaning::kBlank:
        continue;
      case ByteMeaning::kNul:
        // A NUL inside the buffer is a byte of the source: the parse reads
        // it as the end. The one after the buffer only ends the piece read.
        if (at - 1 != in_.buffer_end()) return 0;
        if (!in_.refill()) {
          at = in_.cursor();
          return -1;
        }
        at = in_.cursor();
        continue;
      case ByteMeaning::kQuote: {
        if (!quote_opens) return m.token;
        in_.set_cursor(at);
        const bool closed = copy_quoted_text();
        at = in_.cursor();
        if (!closed) return -1;
        quote_opens = false;
        continue;
      }
    }
  }
}

int Scanner::read_number_on(const unsigned char*& at, std::uint16_t value) {
  for (;;) {
    if (!in_.refill()) {
      at = in_.cursor();
      break;
    }
    at = in_.cursor();
    for (unsigned digit = *at - 0u - '0'; digit <= 9; digit = *at - 0u - '0') {
      value = static_cast<std::uint16_t>(value * 10u + digit);
      ++at;
    }
    if (at != in_.buffer_end()) break;
  }
  yylval_ = wrap16(value);
  return parse::kDigit;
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
