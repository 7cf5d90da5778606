// Turns source characters into tokens, one per call, counts source lines,
// and copies quoted text into the listing as it passes.
#pragma once

#include <cstdint>

#include "driver/text_reader.hpp"
#include "output/console.hpp"
#include "output/event_sink.hpp"

namespace nuvor {

class Scanner {
 public:
  Scanner(TextReader& in, EventSink& listing, TextWriter& console_out)
      : in_(in), listing_(listing), console_(console_out, lineno_) {}
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // The next token: a character code 1 to 255, 0 for a NUL byte, -1 at the
  // end of the input, or TONE / DIGIT with their value in yylval().
  int next();

  std::int16_t yylval() const { return yylval_; }
  // The source line being read. It does not wrap: long pieces keep their
  // real line numbers in messages.
  const std::int64_t& lineno() const { return lineno_; }

 private:
  int skip_blanks(int c);
  // Copies quoted text up to its closing quote; returns false at the end of
  // the input inside it.
  bool copy_quoted_text();
  void read_number(int first_digit);

  TextReader& in_;
  EventSink& listing_;
  std::int64_t lineno_ = 1;
  Console console_;
  std::int16_t yylval_ = 0;
};

}  // namespace nuvor
