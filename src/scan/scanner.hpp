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
    kNul,      // a NUL byte: read as the end of the source, or the end of the buffer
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
    if (c == 0) {
      m.kind = ByteMeaning::kNul;
    } else if (c == ' ' || c == '\t') {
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

  // The parser keeps the read position in a local of its own while it runs,
  // so that the hottest pointer of a compile stays in a register: it takes
  // it with position(), passes it to every next() and hands it back at the
  // end with set_position().
  const unsigned char* position() const { return in_.cursor(); }
  void set_position(const unsigned char* at) { in_.set_cursor(at); }

  // The next token from `at` on: a character code 1 to 255, 0 for a NUL
  // byte, -1 at the end of the input, or TONE / DIGIT with their value in
  // yylval(). Note letters, numbers and character tokens are read here;
  // blanks, line feeds, quoted text and the end of the buffer take the
  // longer way.
  [[gnu::always_inline]] int next(const unsigned char*& at) {
    // A single blank between two tokens is common enough to step over here.
    if (kByteMeanings.of[*at].kind == ByteMeaning::kBlank) ++at;
    const ByteMeaning& m = kByteMeanings.of[*at];
    if (m.kind <= ByteMeaning::kLetter) {
      ++at;
      if (m.kind == ByteMeaning::kLetter) yylval_ = m.value;
      return m.token;
    }
    if (m.kind == ByteMeaning::kDigit) {
      ++at;
      return read_number(at, static_cast<std::uint16_t>(m.value));
    }
    return scan(at, true);
  }

  std::int16_t yylval() const { return yylval_; }
  // The source line being read. It does not wrap: long pieces keep their
  // real line numbers in messages.
  const std::int64_t& lineno() const { return lineno_; }

 private:
  // The token from `at` on, after any blanks, line feeds and quoted text.
  // Quoted text is copied when `quote_opens`; a quote right after such a
  // text is a token.
  int scan(const unsigned char*& at, bool quote_opens);
  // Copies quoted text up to its closing quote; returns false at the end of
  // the input inside it.
  bool copy_quoted_text();
  // The rest of a number whose first digit is `value`; yylval takes its low
  // 16 bits. Only the low 16 bits are kept, so the value may wrap as digits
  // arrive.
  [[gnu::always_inline]] int read_number(const unsigned char*& at, std::uint16_t value) {
    for (unsigned digit = *at - 0u - '0'; digit <= 9; digit = *at - 0u - '0') {
      value = static_cast<std::uint16_t>(value * 10u + digit);
      ++at;
    }
    // The NUL after the buffer stops the digits too: the number may go on
    // in the next piece of the input.
    if (*at == 0 && at == in_.buffer_end()) [[unlikely]] {
      return read_number_on(at, value);
    }
    yylval_ = wrap16(value);
    return parse::kDigit;
  }
  [[gnu::noinline]] int read_number_on(const unsigned char*& at, std::uint16_t value);

  TextReader& in_;
  EventSink& listing_;
  std::int64_t lineno_ = 1;
  Console console_;
  std::int16_t yylval_ = 0;
};

}  // namespace nuvor
