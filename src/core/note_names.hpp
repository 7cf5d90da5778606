// Names of the twelve pitch classes, spelled with flats or with sharps.
#pragma once

#include <array>
#include <string_view>

namespace nuvor {

inline constexpr std::array<std::string_view, 12> kFlatNames = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                                "Gb", "G",  "Ab", "A",  "Bb", "B"};
inline constexpr std::array<std::string_view, 12> kSharpNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                 "F#", "G",  "G#", "A",  "A#", "B"};

}  // namespace nuvor
