// The General MIDI sound set: the 128 instruments by number and name, and
// the drum map of channel 10 (a note number per drum).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvor {

// The program (0 to 127) of a General MIDI name, compared without regard to
// case, blanks or punctuation ("Electric Bass (finger)", "electric bass
// finger"); nothing for a name the sound set does not hold.
std::optional<std::uint8_t> general_midi_program(std::string_view name);

// The name of a program 0 to 127 ("Acoustic Grand Piano" for 0).
std::string_view general_midi_name(std::uint8_t program);

// The drum of a note number on channel 10 ("Bass Drum 1" for 36); empty
// outside 35 to 81.
std::string_view general_midi_drum(int note);

}  // namespace nuvor
