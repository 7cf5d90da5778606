/*
 * Turns a program number into its instrument name, and text holding either a number or a name back
 * into the number. Both directions rest on one constant table in program order, where index 0 is
 * program 1, so moving an entry changes what a number means. Text is tried as a whole number
 * first, and the names are searched only when it isn't one. That search goes through the
 * number-to-name lookup, so the two directions can't disagree.
 */
#include "audio/gm_programs.hpp"

#include <array>
#include <charconv>

namespace nuvor {

namespace {

// Program 1 first: General MIDI level 1's instrument list.
constexpr std::array<std::string_view, kGmPrograms> kNames = {
    // Piano
    "Acoustic Grand Piano",
    "Bright Acoustic Piano",
    "Electric Grand Piano",
    "Honky-tonk Piano",
    "Electric Piano 1",
    "Electric Piano 2",
    "Harpsichord",
    "Clavinet",
    // Chromatic percussion
    "Celesta",
    "Glockenspiel",
    "Music Box",
    "Vibraphone",
    "Marimba",
    "Xylophone",
    "Tubular Bells",
    "Dulcimer",
    // Organ
    "Drawbar Organ",
    "Percussive Organ",
    "Rock Organ",
    "Church Organ",
    "Reed Organ",
    "Accordion",
    "Harmonica",
    "Tango Accordion",
    // Guitar
    "Acoustic Guitar (nylon)",
    "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)",
    "Electric Guitar (clean)",
    "Electric Guitar (muted)",
    "Overdriven Guitar",
    "Distortion Guitar",
    "Guitar Harmonics",
    // Bass
    "Acoustic Bass",
    "Electric Bass (finger)",
    "Electric Bass (pick)",
    "Fretless Bass",
    "Slap Bass 1",
    "Slap Bass 2",
    "Synth Bass 1",
    "Synth Bass 2",
    // Strings
    "Violin",
    "Viola",
    "Cello",
    "Contrabass",
    "Tremolo Strings",
    "Pizzicato Strings",
    "Orchestral Harp",
    "Timpani",
    // Ensemble
    "String Ensemble 1",
    "String Ensemble 2",
    "Synth Strings 1",
    "Synth Strings 2",
    "Choir Aahs",
    "Voice Oohs",
    "Synth Voice",
    "Orchestra Hit",
    // Brass
    "Trumpet",
    "Trombone",
    "Tuba",
    "Muted Trumpet",
    "French Horn",
    "Brass Section",
    "Synth Brass 1",
    "Synth Brass 2",
    // Reed
    "Soprano Sax",
    "Alto Sax",
    "Tenor Sax",
    "Baritone Sax",
    "Oboe",
    "English Horn",
    "Bassoon",
    "Clarinet",
    // Pipe
    "Piccolo",
    "Flute",
    "Recorder",
    "Pan Flute",
    "Blown Bottle",
    "Shakuhachi",
    "Whistle",
    "Ocarina",
    // Synth lead
    "Lead 1 (square)",
    "Lead 2 (sawtooth)",
    "Lead 3 (calliope)",
    "Lead 4 (chiff)",
    "Lead 5 (charang)",
    "Lead 6 (voice)",
    "Lead 7 (fifths)",
    "Lead 8 (bass + lead)",
    // Synth pad
    "Pad 1 (new age)",
    "Pad 2 (warm)",
    "Pad 3 (polysynth)",
    "Pad 4 (choir)",
    "Pad 5 (bowed)",
    "Pad 6 (metallic)",
    "Pad 7 (halo)",
    "Pad 8 (sweep)",
    // Synth effects
    "FX 1 (rain)",
    "FX 2 (soundtrack)",
    "FX 3 (crystal)",
    "FX 4 (atmosphere)",
    "FX 5 (brightness)",
    "FX 6 (goblins)",
    "FX 7 (echoes)",
    "FX 8 (sci-fi)",
    // Ethnic
    "Sitar",
    "Banjo",
    "Shamisen",
    "Koto",
    "Kalimba",
    "Bagpipe",
    "Fiddle",
    "Shanai",
    // Percussive
    "Tinkle Bell",
    "Agogo",
    "Steel Drums",
    "Woodblock",
    "Taiko Drum",
    "Melodic Tom",
    "Synth Drum",
    "Reverse Cymbal",
    // Sound effects
    "Guitar Fret Noise",
    "Breath Noise",
    "Seashore",
    "Bird Tweet",
    "Telephone Ring",
    "Helicopter",
    "Applause",
    "Gunshot",
};

// Letters and digits only, lower case: "Electric Bass (finger)" and
// "electric-bass-finger" both read "electricbassfinger".
bool same_name(std::string_view a, std::string_view b) {
  // Returns the next letter or digit from `i` on, in lower case, and moves `i` past it, or -1 when
  // none is left. Spaces, brackets, '-', '_' and bytes outside ASCII are stepped over wherever
  // they stand.
  auto next = [](std::string_view s, std::size_t& i) -> int {
    while (i < s.size()) {
      const char c = s[i++];
      if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
    }
    return -1;
  };
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    const int x = next(a, i);
    const int y = next(b, j);
    // When one string ends first, its -1 meets the other's letter or digit, so "flut" doesn't
    // match "Flute". Only after this test does a negative `x` mean that both have ended.
    if (x != y) return false;
    if (x < 0) return true;
  }
}

}  // namespace

std::string_view gm_program_name(int program) {
  // The range is checked before the cast, since program 0 would otherwise become a huge index. The
  // view returned points into a string literal, so it stays valid for the whole run.
  if (program < 1 || program > kGmPrograms) return {};
  return kNames[static_cast<std::size_t>(program - 1)];
}

std::optional<int> gm_program(std::string_view number_or_name) {
  int number = 0;
  const char* end = number_or_name.data() + number_or_name.size();
  const auto [stop, error] = std::from_chars(number_or_name.data(), end, number);
  // The number must take up the whole text: "12" is program 12, while "12 strings" goes on to the
  // names. A whole number out of range, such as 0, -3 or 129, is refused here without a search.
  if (!number_or_name.empty() && error == std::errc() && stop == end) {
    if (number >= 1 && number <= kGmPrograms) return number;
    return std::nullopt;
  }
  // Text with no letter or digit, the empty text included, matches nothing, because each name has
  // some. Nor do digits too many for an int, as no name consists of digits alone.
  for (int program = 1; program <= kGmPrograms; ++program) {
    if (same_name(number_or_name, gm_program_name(program))) return program;
  }
  return std::nullopt;
}

}  // namespace nuvor
