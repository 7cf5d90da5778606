// The text of one open document as the editor holds it, kept equal to the
// editor's through full and incremental changes, and the translation between
// the editor's positions (line from 0, character in the units the session
// agreed on) and byte offsets and the compiler's places (line and column from
// 1, a column per character, carriage returns not counted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/source_place.hpp"

namespace nuvor::lsp {

// What a position's character counts: UTF-16 code units (the protocol's
// default), bytes, or whole code points.
enum class PositionEncoding { kUtf16, kUtf8, kUtf32 };

struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  friend constexpr bool operator==(Position, Position) = default;
};

struct Range {
  Position start;
  Position end;
  friend constexpr bool operator==(Range, Range) = default;
};

class TextDocument {
 public:
  TextDocument() { index_lines(); }
  explicit TextDocument(std::string text, PositionEncoding encoding = PositionEncoding::kUtf16);

  const std::string& text() const { return text_; }
  PositionEncoding encoding() const { return encoding_; }
  std::uint32_t line_count() const { return static_cast<std::uint32_t>(line_starts_.size()); }

  // The whole text replaced.
  void replace_all(std::string_view text);
  // The text between two positions replaced. A position past the end of its
  // line stands for the line's end, a line past the last for the text's end,
  // and an end before the start for the start, as the protocol asks.
  void replace(Range range, std::string_view text);

  // Byte offsets and positions. A position inside a line break or past the
  // line's end gives the offset of the line's end.
  std::size_t offset_of(Position position) const;
  Position position_of(std::size_t offset) const;

  // The compiler's place of a byte, and the byte of a place (the line's end
  // when the column lies past it; the text's end for a line past the last).
  SourcePlace place_of(std::size_t offset) const;
  std::size_t offset_of(SourcePlace place) const;
  Position position_of(SourcePlace place) const { return position_of(offset_of(place)); }
  SourcePlace place_of(Position position) const { return place_of(offset_of(position)); }

  // Line `line` (from 0) without its line break.
  std::string_view line_text(std::uint32_t line) const;

 private:
  void index_lines();
  std::size_t line_end(std::uint32_t line) const;

  std::string text_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  std::vector<std::size_t> line_starts_;
};

}  // namespace nuvor::lsp
