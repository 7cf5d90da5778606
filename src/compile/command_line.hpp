// The command line of `nuvor`: the names it derives and the settings it
// reads from the environment. Pure functions, so tests can call them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvor {

inline constexpr std::string_view kBanner = "NUVOR ver 0.9: music macro compiler, NUVOR team\n";
inline constexpr std::string_view kUsage = "USAGE  NUVOR  filename[.NVS] [outfile.NVD]\n";

// The first argument, with ".NVS" appended when it holds no '.' anywhere.
std::string input_name(std::string_view first_argument);

// The second argument unchanged when there is one; otherwise the first
// argument up to its first '.', followed by ".NVD".
std::string output_name(std::string_view first_argument, const char* second_argument);

// Like input_name and output_name, for a companion output ending in
// `extension` (".mid"): the first argument up to its first '.' plus it.
std::string derived_name(std::string_view first_argument, std::string_view extension);

// True when a listing name given as the second argument ends in ".NVS" in
// any case: such a file, when it exists, is taken for a source and kept
// (`nuvor *.NVS` with two sources must not turn the second into a listing).
bool looks_like_a_source_name(std::string_view listing_name);

// Ticks per whole note from the text of "DEV" (nullptr when it is not set):
// blanks skipped, one sign, decimal digits up to the first other character,
// wrapped to 16 bits; 0 without digits; 192 when unset.
std::int16_t start_ticks(const char* dev_value);

// The parser trace is asked for by a lower-case 'd' as first character.
bool trace_requested(std::string_view first_argument);

}  // namespace nuvor
