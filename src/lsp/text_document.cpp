/*
 * Keeps a document's text together with the byte offset at which each line starts, and translates
 * between byte offsets, editor positions and compiler places. Both ways of changing the text
 * rebuild that table, because the lookups take it to match the text exactly. A lookup picks the
 * line from the table, then walks that line's characters from its start.
 */
#include "lsp/text_document.hpp"

#include <algorithm>
#include <cstring>

namespace nuvor::lsp {

namespace {

// In UTF-8 the bytes after a character's first have the top bits 10: 0xA9 continues one, 0x41 and
// 0xC3 do not.
bool continues_character(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The units the encoding counts for the character whose first byte is
// `lead` and which takes `bytes` bytes.
std::uint32_t units_of(PositionEncoding encoding, unsigned char lead, std::size_t bytes) {
  switch (encoding) {
    case PositionEncoding::kUtf8:
      return static_cast<std::uint32_t>(bytes);
    case PositionEncoding::kUtf32:
      return 1;
    case PositionEncoding::kUtf16:
      break;
  }
  return lead >= 0xF0 ? 2 : 1;  // beyond the first plane: a surrogate pair
}

// Bytes of the character that starts at `at`, within `end`.
std::size_t character_bytes(std::string_view text, std::size_t at, std::size_t end) {
  // The first byte is taken whatever it is, so the result is at least 1 and the callers' loops
  // move on even over a stray continuation byte.
  std::size_t next = at + 1;
  while (next < end && continues_character(static_cast<unsigned char>(text[next]))) ++next;
  return next - at;
}

}  // namespace

TextDocument::TextDocument(std::string text, PositionEncoding encoding)
    : text_(std::move(text)), encoding_(encoding) {
  index_lines();
}

void TextDocument::index_lines() {
  line_starts_.clear();
  line_starts_.push_back(0);
  const char* begin = text_.data();
  const char* end = begin + text_.size();
  for (const char* at = begin; at < end;) {
    const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    if (found == nullptr) break;
    at = static_cast<const char*>(found) + 1;
    line_starts_.push_back(static_cast<std::size_t>(at - begin));
  }
}

void TextDocument::replace_all(std::string_view text) {
  text_.assign(text);
  index_lines();
}

void TextDocument::replace(Range range, std::string_view text) {
  // Both offsets are worked out before the text changes, while the table still matches it.
  const std::size_t from = offset_of(range.start);
  const std::size_t to = std::max(from, offset_of(range.end));
  text_.replace(from, to - from, text);
  index_lines();
}

// A line ends before its line feed, and before the carriage return of a
// CR LF pair.
std::size_t TextDocument::line_end(std::uint32_t line) const {
  if (line + 1 >= line_starts_.size()) return text_.size();
  std::size_t end = line_starts_[line + 1] - 1;  // the line feed
  if (end > line_starts_[line] && text_[end - 1] == '\r') --end;
  return end;
}

std::string_view TextDocument::line_text(std::uint32_t line) const {
  if (line >= line_starts_.size()) return {};
  const std::size_t start = line_starts_[line];
  return std::string_view(text_).substr(start, line_end(line) - start);
}

std::size_t TextDocument::offset_of(Position position) const {
  if (position.line >= line_starts_.size()) return text_.size();
  const std::size_t end = line_end(position.line);
  std::size_t at = line_starts_[position.line];
  std::uint32_t units = 0;
  // A character is taken whole: in UTF-16, character 1 of a line that opens with a surrogate pair
  // gives the offset after the pair.
  while (at < end && units < position.character) {
    const std::size_t bytes = character_bytes(text_, at, end);
    units += units_of(encoding_, static_cast<unsigned char>(text_[at]), bytes);
    at += bytes;
  }
  return at;
}

Position TextDocument::position_of(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const auto line = static_cast<std::uint32_t>(after - line_starts_.begin() - 1);
  const std::size_t end = std::min(offset, line_end(line));
  std::uint32_t units = 0;
  for (std::size_t at = line_starts_[line]; at < end;) {
    const std::size_t bytes = character_bytes(text_, at, end);
    units += units_of(encoding_, static_cast<unsigned char>(text_[at]), bytes);
    at += bytes;
  }
  return {line, units};
}

SourcePlace TextDocument::place_of(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const auto line = static_cast<std::uint32_t>(after - line_starts_.begin() - 1);
  std::uint32_t column = 1;
  for (std::size_t at = line_starts_[line]; at < offset; ++at) {
    const auto byte = static_cast<unsigned char>(text_[at]);
    if (byte != '\r' && !continues_character(byte)) ++column;
  }
  return {line + 1, column};
}

std::size_t TextDocument::offset_of(SourcePlace place) const {
  if (place.line == 0) return 0;
  if (place.line > line_starts_.size()) return text_.size();
  const std::uint32_t line = place.line - 1;
  // Unlike line_end, this leaves the carriage return in; the loop passes over it, so column 3 of
  // "ab\r\n" gives offset 3.
  const std::size_t end =
      line + 1 < line_starts_.size() ? line_starts_[line + 1] - 1 : text_.size();
  std::size_t at = line_starts_[line];
  if (place.column == 0) return at;
  for (std::uint32_t column = 1; at < end; ++at) {
    const auto byte = static_cast<unsigned char>(text_[at]);
    if (byte == '\r' || continues_character(byte)) continue;
    if (column == place.column) break;
    ++column;
  }
  return at;
}

}  // namespace nuvor::lsp
