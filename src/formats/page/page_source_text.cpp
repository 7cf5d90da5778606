/*
 * Turns source bytes into HTML line blocks, one byte at a time. take() gathers a character until
 * the next lead byte, or the end of its line, shows that it is complete; flush_character() then
 * checks it and writes it, escaped or replaced. A line's block opens at its first byte other than
 * a carriage return, and finish() closes a last line that had no newline.
 */
#include "formats/page/page_source_text.hpp"

namespace nuvor {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point of a UTF-8 sequence, or -1 when it is not well formed.
long decode(const unsigned char* bytes, std::size_t length) {
  const unsigned char lead = bytes[0];
  std::size_t expected = 0;
  long value = 0;
  long smallest = 0;
  if (lead < 0x80) return length == 1 ? lead : -1;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    expected = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    expected = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    expected = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return -1;
  }
  if (length != expected) return -1;
  // For example E2 82 AC: 0x2, then 0x82, then 0x20AC.
  for (std::size_t i = 1; i < length; ++i) value = value << 6 | (bytes[i] & 0x3F);
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
  return value;
}

}  // namespace

void PageSourceText::write(std::string_view bytes) {
  for (char c : bytes) take(static_cast<unsigned char>(c));
}

void PageSourceText::finish() {
  if (line_ != 0) close_line();
}

void PageSourceText::take(unsigned char byte) {
  if (byte == '\r') return;
  if (byte == '\n') {
    // An empty line still gets its block, so that the numbers keep step with the source.
    if (line_ == 0) open_line();
    close_line();
    return;
  }
  if (line_ == 0) open_line();
  if (is_continuation(byte)) {
    if (length_ == 0) return;  // belongs to no character
    if (length_ < 4) character_[length_] = byte;
    // Counts past the four bytes stored, so that an overlong run is seen as one bad character and
    // gives one replacement.
    ++length_;
    return;
  }
  flush_character();
  character_[0] = byte;
  length_ = 1;
}

void PageSourceText::open_line() {
  line_ = ++lines_;
  out_.write("<div class=\"l\" data-line=\"");
  out_.write_int(line_);
  out_.write("\"><span class=\"n\">");
  out_.write_int(line_);
  out_.write("</span><span class=\"t\">");
}

void PageSourceText::close_line() {
  flush_character();
  out_.write("</span></div>\n");
  line_ = 0;
}

void PageSourceText::flush_character() {
  if (length_ == 0) return;
  const std::size_t size = length_;
  const long code = size <= 4 ? decode(character_, size) : -1;
  length_ = 0;
  if (code < 0 || (code < 0x20 && code != '\t') || code == 0x7F) {
    out_.write(kReplacement);
    return;
  }
  switch (code) {
    case '&':
      out_.write("&amp;");
      return;
    case '<':
      out_.write("&lt;");
      return;
    case '>':
      out_.write("&gt;");
      return;
    default:
      break;
  }
  // Well formed: the bytes as they came.
  out_.write(std::string_view(reinterpret_cast<const char*>(character_), size));
}

}  // namespace nuvor
