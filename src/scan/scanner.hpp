// Turns source characters into tokens, one per call, counts source lines,
// and copies quoted text into the listing as it passes.
#pragma once

#include <array>
#include <cstdint>

#include "driver/text_reader.hpp"
#include "output/console.hpp"
#include "output/event_sink.hpp"
#include "parse/tables.hpp"
#include "score/score_state.hpp"

namespace nuvor {

// What each source byte means to the scanner, looked up once per byte.
struct ByteMeaning {
  enum Kind : std::uint8_t {
    kToken,    // a character token: `token` is its code, letters folded to upper case
    kLetter,   // a note or rest letter: TONE with `value`
    kDigit,    // the first digit of a number
    kBlank,    // blank or tab
    kNewline,  // line feed: a blank that ends a source line
    kQuote,    // opens quoted text
  };
  Kind kind = kToken;
  std::int16_t token = 0;
  std::int16_t value = 0;
};

struct ByteMeanings {
  std::array<ByteMeaning, 256> of{};
};

constexpr ByteMeanings make_byte_meanings() {
  // Scale steps of the note letters A to G: A = 5, B = 6, C = 0 ... G = 4.
  constexpr std::int16_t kLetterStep[7] = {5, 6, 0, 1, 2, 3, 4};
  ByteMeanings t;
  for (int c = 0; c < 256; ++c) {
    ByteMeaning& m = t.of[c];
    const int folded = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    m.token = static_cast<std::int16_t>(folded);
    if (c == ' ' || c == '\t') {
      m.kind = ByteMeaning::kBlank;
    } else if (c == '\n') {
      m.kind = ByteMeaning::kNewline;
    } else if (c == '"') {
      m.kind = ByteMeaning::kQuote;
    } else if (c >= '0' && c <= '9') {
      m.kind = ByteMeaning::kDigit;
      m.token = parse::kDigit;
      m.value = static_cast<std::int16_t>(c - '0');
    } else if (folded >= 'A' && folded <= 'G') {
      m.kind = ByteMeaning::kLetter;
      m.token = parse::kTone;
      m.value = kLetterStep[folded - 'A'];
    } else if (folded == 'P' || folded == 'R') {
      m.kind = ByteMeaning::kLetter;
      m.token = parse::kTone;
      m.value = REST_TONE;
    }
  }
  return t;
}

inline constexpr ByteMeanings kByteMeanings = make_byte_meanings();

class Scanner {
 public:
  Scanner(TextReader& in, EventSink& listing, TextWriter& console_out)
      : in_(in), listing_(listing), console_(console_out, lineno_) {}
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // The next token: a character code 1 to 255, 0 for a NUL byte, -1 at the
  // end of the input, or TONE / DIGIT with their value in yylval().
  [[gnu::always_inline]] int next() { return classify(in_.get(), true); }

  std::int16_t yylval() const { return yylval_; }
  // The source line being read. It does not wrap: long pieces keep their
  // real line numbers in messages.
  const std::int64_t& lineno() const { return lineno_; }

 private:
  // The token that starts at byte `c`, after any blanks. Quoted text is
  // copied when `quote_opens`; a quote right after such a text is a token.
  [[gnu::always_inline]] int classify(int c, bool quote_opens) {
    for (;;) {
      if (c == TextReader::kEnd) return -1;
      const ByteMeaning& m = kByteMeanings.of[c];
      switch (m.kind) {
        case ByteMeaning::kNewline:
          ++lineno_;
          [[fallthrough]];
        case ByteMeaning::kBlank:
          c = in_.get();
          continue;
        case ByteMeaning::kQuote:
          if (!quote_opens) return m.token;
          return after_quoted_text();
        case ByteMeaning::kLetter:
          yylval_ = m.value;
          return m.token;
        case ByteMeaning::kDigit:
          read_number(static_cast<std::uint16_t>(m.value));
          return m.token;
        case ByteMeaning::kToken:
          break;
      }
      return m.token;  // 0 for NUL, the byte otherwise
    }
  }
  // Copies the quoted text just opened, then scans the token after it.
  [[gnu::noinline]] int after_quoted_text();
  // Copies quoted text up to its closing quote; returns false at the end of
  // the input inside it.
  bool copy_quoted_text();
  // The rest of a number whose first digit is `value`; yylval takes its low 16 bits.
  [[gnu::always_inline]] void read_number(std::uint16_t value) {
    // Only the low 16 bits are kept, so the value may wrap as digits arrive.
    for (;;) {
      const int c = in_.get();
      if (c < '0' || c > '9') {
        if (c != TextReader::kEnd) in_.unget();
        break;
      }
      value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    }
    yylval_ = wrap16(value);
  }

  TextReader& in_;
  EventSink& listing_;
  std::int64_t lineno_ = 1;
  Console console_;
  std::int16_t yylval_ = 0;
};

}  // namespace nuvor
