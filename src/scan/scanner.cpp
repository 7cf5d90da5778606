#include "scan/scanner.hpp"

namespace nuvor {

int Scanner::after_quoted_text() {
  if (!copy_quoted_text()) return -1;
  return classify(in_.get(), false);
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
