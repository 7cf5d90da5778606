// Expected listing lines built from numbers, so that tables of cases read as
// music (note, step, gate) rather than as padded text. Every builder returns
// one line with a plain line feed; `listing` joins lines and stores the line
// ends as the files hold them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"
#include "support/crlf.hpp"

namespace nuvor::testing {

namespace listing_detail {

// Kept here on purpose rather than borrowed from the program, so that a
// wrong name table in the program cannot also make the expectation wrong.
inline constexpr std::array<std::string_view, 12> kFlat = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                           "Gb", "G",  "Ab", "A",  "Bb", "B"};
inline constexpr std::array<std::string_view, 12> kSharp = {"C",  "C#", "D",  "D#", "E",  "F",
                                                            "F#", "G",  "G#", "A",  "A#", "B"};

template <typename... Args>
std::string format(const char* fmt, Args... args) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

}  // namespace listing_detail

// " %3d %3d %3d %3d %-2s%d": a note line with the name and octave given.
inline std::string named_note_line(int note, int step, int gate, int velocity,
                                   std::string_view name, int octave) {
  std::string n(name);
  return listing_detail::format(" %3d %3d %3d %3d %-2s%d\n", note, step, gate, velocity, n.c_str(),
                                octave);
}

// A note line whose name and octave follow from the note number: pitch class
// note mod 12 spelled with flats (or sharps), octave note / 12 - 1.
inline std::string note_line(int note, int step, int gate, int velocity = 64, bool sharps = false) {
  const auto& names = sharps ? listing_detail::kSharp : listing_detail::kFlat;
  return named_note_line(note, step, gate, velocity, names[note % 12], note / 12 - 1);
}

// The same with sharp names (after a sharp key signature).
inline std::string sharp_note_line(int note, int step, int gate, int velocity = 64) {
  return note_line(note, step, gate, velocity, true);
}

// " %3d %3d %3d %3d %s" with 0, step, gate, 0, "PAUSE".
inline std::string pause_line(int step, int gate = 0) {
  return listing_detail::format(" %3d %3d %3d %3d %s\n", 0, step, gate, 0, "PAUSE");
}

inline std::string bar_line(int number, int ticks) {
  return listing_detail::format("BAR %3d %3d\n", number, ticks);
}

inline std::string sharps_line(int count) {
  return listing_detail::format("WITH %d SHARPS\n", count);
}

inline std::string flats_line(int count) {
  return listing_detail::format("WITH %d FLATTS\n", count);
}

inline std::string time_line(int numerator, int denominator) {
  return listing_detail::format("TIME %d/%d\n", numerator, denominator);
}

inline std::string volume_line(int velocity) {
  return listing_detail::format("VOLUME %d\n", velocity);
}

inline std::string tempo_line(int tempo) {
  return listing_detail::format("TEMPO %d\n", tempo);
}

// Lines (or quoted text) joined in order, with the line ends of the files.
inline std::string listing(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line;
  return crlf(text);
}

// Console text written with plain line feeds, stored as the stream stores it.
inline std::string console(std::string_view text) {
  return crlf(text);
}

// Turns the middle dots (U+00B7) used to show blanks into blanks.
inline std::string dots_to_blanks(std::string_view shown) {
  std::string out;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i + 1 < shown.size() && static_cast<unsigned char>(shown[i]) == 0xC2 &&
        static_cast<unsigned char>(shown[i + 1]) == 0xB7) {
      out += ' ';
      ++i;
    } else {
      out += shown[i];
    }
  }
  return out;
}

inline CompileSettings at_whole_ticks(int whole_ticks) {
  CompileSettings settings;
  settings.whole_ticks = static_cast<std::int16_t>(whole_ticks);
  return settings;
}

inline CompileSettings with_echo() {
  CompileSettings settings;
  settings.debug_echo = true;
  return settings;
}

// One source and the listing and console it must give.
struct ListingCase {
  std::string source;
  std::vector<std::string> lines;
  std::string console_text = "";
};

// Compiles the case and compares the whole listing and the whole console.
inline void expect_case(const ListingCase& c, const CompileSettings& settings = {}) {
  SCOPED_TRACE("source: " + c.source);
  const CompiledText out = compile_both(c.source, settings);
  EXPECT_EQ(out.listing, listing(c.lines));
  EXPECT_EQ(out.console, console(c.console_text));
  EXPECT_TRUE(out.accepted);
}

}  // namespace nuvor::testing
