// Which General MIDI SoundFont plays the piece.
#pragma once

#include <string>

namespace nuvor {

struct SoundFontChoice {
  std::string path;     // the SoundFont to load, or "" when none was found
  std::string problem;  // when none: what was looked for
};

// The file a user named (`option`, else the value of NUVOR_SOUNDFONT in
// `environment_value`; nullptr or "" for none) is used as it is, found or
// not, so that a mistyped name is reported rather than passed over.
// Without either, the first readable one of the system's default General
// MIDI SoundFont and the SoundFonts Debian's packages install.
SoundFontChoice find_soundfont(const char* option, const char* environment_value);

}  // namespace nuvor
