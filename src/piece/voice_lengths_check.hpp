// Whether the voices of each part last equally long: every voice is
// compiled once, through its form, and its ticks counted, before anything
// is written. Voices on one staff share its bars, so one that ends early or
// runs on is a mistake of the piece file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"

namespace nuvor {

// How long a voice plays: whole bars of the time signatures in force as it
// plays, and what is left, in ticks and in beats of the last.
struct VoiceLength {
  std::int64_t ticks = 0;
  long bars = 0;
  std::int64_t after_bars = 0;  // ticks after the last whole bar
  std::int64_t beat = 0;        // ticks of a beat where the voice ends
};

// "16 bars", "15 bars and 2 beats", "15 bars and 40 ticks".
std::string length_words(const VoiceLength& length);

// Appends "FILE:LINE: the voices of part "Piano" differ in length: voice 1
// holds 16 bars, voice 2 holds 15 bars and 2 beats" for each part whose
// voices differ, on the part's line; and "can't read SOURCE" for a voice
// that could not be read.
void check_voice_lengths(const Piece& piece, std::string_view file_name, std::int16_t whole_ticks,
                         PartSources& sources, std::vector<std::string>& errors);

}  // namespace nuvor
