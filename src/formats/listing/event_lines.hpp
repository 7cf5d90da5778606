// The text of the listing's three most frequent lines (note, pause, bar),
// formatted into room the caller has claimed; the listing writer and the
// listing's own thread both write them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/arith16.hpp"
#include "core/note_names.hpp"
#include "formats/listing/line_format.hpp"

namespace nuvor {

// The longest line: " " and four fields of up to 6 characters with their
// blanks, a name of 2, an octave of up to 6, then "\r\n".
inline constexpr std::size_t kMaxEventLine = 48;

// The tail of a note line, " %-2s%d\n", for every note number that can
// reach the listing, in both spellings: the blank, the name padded to two
// characters, the octave (note / 12 - 1) and "\r\n", ready to be copied.
inline constexpr int kNamedNotes = 256;

struct NoteTail {
  std::array<char, 8> text{};
  std::uint8_t size = 0;
};

struct NoteTails {
  std::array<std::array<NoteTail, kNamedNotes>, 2> of{};  // [sharp names][note]
};

constexpr NoteTails make_note_tails() {
  NoteTails tails;
  for (int sharp = 0; sharp < 2; ++sharp) {
    for (int note = 0; note < kNamedNotes; ++note) {
      NoteTail& tail = tails.of[sharp][note];
      const i16 n = static_cast<i16>(note);
      const std::string_view name = (sharp != 0 ? kSharpNames : kFlatNames)[rem16(n, 12)];
      char* p = tail.text.data();
      *p++ = ' ';
      *p++ = name[0];
      *p++ = name.size() > 1 ? name[1] : ' ';
      const i16 octave = sub16(div16(n, 12), 1);
      if (octave < 0) {
        *p++ = '-';
        *p++ = static_cast<char>('0' - octave);
      } else {
        if (octave >= 10) *p++ = static_cast<char>('0' + octave / 10);
        *p++ = static_cast<char>('0' + octave % 10);
      }
      *p++ = '\r';
      *p++ = '\n';
      tail.size = static_cast<std::uint8_t>(p - tail.text.data());
    }
  }
  return tails;
}

inline constexpr NoteTails kNoteTails = make_note_tails();

// " %-2s%d\n" for a note number outside the table.
[[gnu::noinline]] inline char* format_note_tail(char* p, std::int16_t note, bool sharp_names) {
  // Callers pass positive note numbers only; the fold keeps the lookup in
  // the table whatever arrives.
  int pitch_class = rem16(note, 12);
  if (pitch_class < 0) pitch_class += 12;
  const std::string_view name = (sharp_names ? kSharpNames : kFlatNames)[pitch_class];
  *p++ = ' ';
  *p++ = name[0];
  *p++ = name.size() > 1 ? name[1] : ' ';
  p = format_int(p, sub16(div16(note, 12), 1), 0);
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

// " %3d %3d %3d %3d %-2s%d\n" at `p`; returns the end.
[[gnu::always_inline]] inline char* format_note_line(char* p, std::int16_t note, std::int16_t step,
                                                     std::int16_t gate, std::int16_t velocity,
                                                     bool sharp_names) {
  p = format_field(p, note);
  p = format_field(p, step);
  p = format_field(p, gate);
  p = format_field(p, velocity);
  if (note >= 0 && note < kNamedNotes) {
    const NoteTail& tail = kNoteTails.of[sharp_names ? 1 : 0][note];
    std::memcpy(p, tail.text.data(), tail.text.size());
    return p + tail.size;
  }
  return format_note_tail(p, note, sharp_names);
}

// " %3d %3d %3d %3d %s\n" with 0, step, gate, 0, "PAUSE"
[[gnu::always_inline]] inline char* format_pause_line(char* p, std::int16_t step,
                                                      std::int16_t gate) {
  std::memcpy(p, "   0", 4);
  p = format_field(p + 4, step);
  p = format_field(p, gate);
  std::memcpy(p, "   0 PAUSE\r\n", 12);
  return p + 12;
}

// "BAR %3d %3d\n"
[[gnu::always_inline]] inline char* format_bar_line(char* p, std::int16_t number,
                                                    std::int16_t ticks) {
  std::memcpy(p, "BAR", 3);
  p = format_field(p + 3, number);
  p = format_field(p, ticks);
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

}  // namespace nuvor
