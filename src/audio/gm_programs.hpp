// The 128 instruments of General MIDI, by program number and by name.
#pragma once

#include <optional>
#include <string_view>

namespace nuvor {

constexpr int kGmPrograms = 128;

// The instrument's name as General MIDI gives it, for program 1 to 128.
std::string_view gm_program_name(int program);

// Reads a program given as its number (1 to 128) or its name. Names match
// whatever their case and whether words are joined by spaces, '-' or '_'
// ("flute", "Acoustic Grand Piano", "electric-bass-finger"). Returns the
// program number 1 to 128.
std::optional<int> gm_program(std::string_view number_or_name);

}  // namespace nuvor
