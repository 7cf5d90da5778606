// Where something stands in the source: its line and its column, both from
// 1, as a text editor shows them. A column counts characters: every byte
// below 0x80 and every byte that can begin a UTF-8 sequence (0xC0 to 0xFF)
// starts one, and the continuation bytes 0x80 to 0xBF belong to the
// character before them, so a UTF-8 sequence is one column. A tab is one
// column. Carriage returns are not part of the text (the text-stream rules
// take them out), so they take no column.
#pragma once

#include <cstdint>

namespace nuvor {

struct SourcePlace {
  std::uint32_t line = 0;  // 0: no place known
  std::uint32_t column = 0;

  constexpr bool known() const { return line != 0; }
  friend constexpr bool operator==(SourcePlace, SourcePlace) = default;
};

// The places of the event being written, for the sinks that ask for them:
// the element that made it (a note's letter, a directive's first character,
// a bar line) and the length entry that gave its step (for a note of a
// rhythm list the inner note that set the rhythm; otherwise the length
// written with the note, or its letter when it has none).
struct EventPlace {
  SourcePlace element;
  SourcePlace length;
};

}  // namespace nuvor
