#include "formats/sound/soundfont_search.hpp"

#include <unistd.h>

#include <array>
#include <string_view>

namespace nuvor {

namespace {

struct KnownSoundFont {
  std::string_view path;
  std::string_view source;  // for the message when none is there
};

// Best first: the system's choice (Debian's alternatives point it at the
// best General MIDI SoundFont installed), then the large and the small one.
constexpr std::array<KnownSoundFont, 4> kKnownSoundFonts = {{
    {"/usr/share/sounds/sf2/default-GM.sf2", "the system's default"},
    {"/usr/share/sounds/sf3/default-GM.sf3", "the system's default"},
    {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "package fluid-soundfont-gm"},
    {"/usr/share/sounds/sf2/TimGM6mb.sf2", "package timgm6mb-soundfont"},
}};

bool given(const char* name) {
  return name != nullptr && name[0] != '\0';
}

}  // namespace

SoundFontChoice find_soundfont(const char* option, const char* environment_value) {
  if (given(option)) return {option, {}};
  if (given(environment_value)) return {environment_value, {}};
  std::string looked_for;
  for (const KnownSoundFont& known : kKnownSoundFonts) {
    const std::string path(known.path);
    if (::access(path.c_str(), R_OK) == 0) return {path, {}};
    looked_for += "\n  " + path + " (" + std::string(known.source) + ")";
  }
  return {{},
          "no General MIDI SoundFont found: give one with --soundfont FILE or NUVOR_SOUNDFONT;"
          " looked for" +
              looked_for};
}

}  // namespace nuvor
