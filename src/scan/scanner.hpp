// Turns source characters into tokens, counts source lines, and copies
// quoted text into the listing as it passes.
#pragma once

#include <array>
#include <cstdint>

#include "core/console.hpp"
#include "core/event_sink.hpp"
#include "core/tokens.hpp"
#include "io/source_place.hpp"
#include "io/text_reader.hpp"
#include "scan/tone_value.hpp"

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
  Scanner(TextReader& in, EventSink& listing, TextWriter& console_out,
          Diagnostics* diagnostics = nullptr)
      : in_(in), listing_(listing), console_(console_out, lineno_, diagnostics) {}
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // The parser keeps the read position in a local of its own while it runs,
  // so that the hottest pointer of a compile stays in a register: it takes
  // it with position(), passes it to every call below and hands it back at
  // the end with set_position().
  const unsigned char* position() const { return in_.cursor(); }
  void set_position(const unsigned char* at) { in_.set_cursor(at); }

  // A token is read in two halves. The first byte of a note letter, a
  // number or a character token tells what the token is, so the parser
  // decides its next step from that byte while `at` still rests on it, and
  // reads the token itself only when it shifts it, in the way its kind asks
  // (letter_value() for a letter, take_number() for a number, one byte for
  // a character token). Only what lies between tokens, and the ends of the
  // input, take the longer way through find().

  // A single blank between two tokens is common enough to step over here.
  [[gnu::always_inline]] static const unsigned char* past_one_blank(const unsigned char* at) {
    if (kByteMeanings.of[*at].kind == ByteMeaning::kBlank) ++at;
    return at;
  }

  // Where a step of the scanner leaves the read position, and what it read.
  // Both travel by value, so that the parser's copies stay in registers.
  struct Found {
    const unsigned char* at;
    int token;
  };
  struct Read {
    const unsigned char* at;
    std::int16_t value;
  };

  // Steps over blanks, line feeds, quoted text and the ends of buffers up to
  // the first byte of the next token, and names that token: a character
  // code, TONE or DIGIT, not yet read. A NUL byte in the source ends the
  // parse: it is read and 0 returned; at the end of the input -1.
  Found find(const unsigned char* at);

  // The scale step of the note letter at `at` (REST_TONE for a rest).
  [[gnu::always_inline]] static std::int16_t letter_value(const unsigned char* at) {
    return kByteMeanings.of[*at].value;
  }
  // Reads the number that starts at `at`. Only the low 16 bits are kept,
  // so the value may wrap as digits arrive.
  [[gnu::always_inline]] Read take_number(const unsigned char* at) {
    auto value = static_cast<std::uint16_t>(*at++ - '0');
    at = add_digits(at, value);
    // The NUL after the buffer stops the digits too: the number may go on
    // in the next piece of the input.
    if (*at == 0 && at == in_.buffer_end()) [[unlikely]]
      return read_number_on(value);
    return {at, static_cast<std::int16_t>(value)};
  }
  // Reads the token at `at`, whatever its kind: a letter or number gives
  // its value, a character token leaves `last_value` as it is.
  Read take(const unsigned char* at, std::int16_t last_value);

  // The source line being read. It does not wrap: long pieces keep their
  // real line numbers in messages.
  const std::int64_t& lineno() const { return lineno_; }

  // Where the place of quoted text is left before its pieces go to the
  // listing, when places are kept.
  void keep_places(EventPlace* event_place) { event_place_ = event_place; }

  // The line and column of the byte at `at`, on the line the scanner has
  // reached (see io/source_place.hpp for how columns count).
  SourcePlace place_of(const unsigned char* at) const {
    const auto bytes = static_cast<std::uint32_t>(in_.offset_of(at) - line_start_);
    return {static_cast<std::uint32_t>(lineno_), bytes - continuations_ + 1};
  }

 private:
  // Copies quoted text, which opened at `opened`, up to its closing quote;
  // returns false at the end of the input inside it.
  bool copy_quoted_text(SourcePlace opened);
  // Adds the digits from `at` on to `value`, up to the first byte that is
  // not a digit (the NUL after the buffer is none), and returns where that is.
  [[gnu::always_inline]] static const unsigned char* add_digits(const unsigned char* at,
                                                                std::uint16_t& value) {
    for (unsigned digit = *at - 0u - '0'; digit <= 9; digit = *at - 0u - '0') {
      value = static_cast<std::uint16_t>(value * 10u + digit);
      ++at;
    }
    return at;
  }
  // The rest of a number that has reached the end of the buffer with
  // `value` so far.
  [[gnu::noinline]] Read read_number_on(std::uint16_t value);

  // A line feed has been read: the next line starts at `next`.
  void start_line(const unsigned char* next) {
    ++lineno_;
    line_start_ = in_.offset_of(next);
    continuations_ = 0;
  }
  // A byte of the line read past: UTF-8 continuation bytes take no column.
  void count_byte(unsigned char byte) {
    if ((byte & 0xC0) == 0x80) ++continuations_;
  }

  TextReader& in_;
  EventSink& listing_;
  std::int64_t lineno_ = 1;
  std::uint64_t line_start_ = 0;     // offset of the first byte of the line
  std::uint32_t continuations_ = 0;  // continuation bytes read on the line so far
  EventPlace* event_place_ = nullptr;
  Console console_;
};

}  // namespace nuvor
