/*
 * Turns General MIDI instrument names into program numbers, and program and drum note numbers back
 * into names, from two constant tables. The name lookup walks the instrument table from the top
 * and compares with same_name, while the two number lookups index a table directly. That indexing
 * relies on each row standing at the place its number implies, which the static_asserts check at
 * compile time. Nothing here changes at run time, so the lookups can be called in any order.
 */
#include "core/general_midi.hpp"

#include <array>
#include <cctype>
#include <cstddef>

namespace nuvor {

namespace {

// Numbered as musicians number them, 1 to 128; the file holds one less.
struct Instrument {
  int number;
  std::string_view name;
};

// The row index equals the program number, so row 0 holds number 1 and answers for program 0. The
// names are string literals, so the views handed out stay valid for the whole run.
constexpr std::array<Instrument, 128> kInstruments{{
    {1, "Acoustic Grand Piano"},
    {2, "Bright Acoustic Piano"},
    {3, "Electric Grand Piano"},
    {4, "Honky-tonk Piano"},
    {5, "Electric Piano 1"},
    {6, "Electric Piano 2"},
    {7, "Harpsichord"},
    {8, "Clavi"},
    {9, "Celesta"},
    {10, "Glockenspiel"},
    {11, "Music Box"},
    {12, "Vibraphone"},
    {13, "Marimba"},
    {14, "Xylophone"},
    {15, "Tubular Bells"},
    {16, "Dulcimer"},
    {17, "Drawbar Organ"},
    {18, "Percussive Organ"},
    {19, "Rock Organ"},
    {20, "Church Organ"},
    {21, "Reed Organ"},
    {22, "Accordion"},
    {23, "Harmonica"},
    {24, "Tango Accordion"},
    {25, "Acoustic Guitar (nylon)"},
    {26, "Acoustic Guitar (steel)"},
    {27, "Electric Guitar (jazz)"},
    {28, "Electric Guitar (clean)"},
    {29, "Electric Guitar (muted)"},
    {30, "Overdriven Guitar"},
    {31, "Distortion Guitar"},
    {32, "Guitar Harmonics"},
    {33, "Acoustic Bass"},
    {34, "Electric Bass (finger)"},
    {35, "Electric Bass (pick)"},
    {36, "Fretless Bass"},
    {37, "Slap Bass 1"},
    {38, "Slap Bass 2"},
    {39, "Synth Bass 1"},
    {40, "Synth Bass 2"},
    {41, "Violin"},
    {42, "Viola"},
    {43, "Cello"},
    {44, "Contrabass"},
    {45, "Tremolo Strings"},
    {46, "Pizzicato Strings"},
    {47, "Orchestral Harp"},
    {48, "Timpani"},
    {49, "String Ensemble 1"},
    {50, "String Ensemble 2"},
    {51, "Synth Strings 1"},
    {52, "Synth Strings 2"},
    {53, "Choir Aahs"},
    {54, "Voice Oohs"},
    {55, "Synth Voice"},
    {56, "Orchestra Hit"},
    {57, "Trumpet"},
    {58, "Trombone"},
    {59, "Tuba"},
    {60, "Muted Trumpet"},
    {61, "French Horn"},
    {62, "Brass Section"},
    {63, "Synth Brass 1"},
    {64, "Synth Brass 2"},
    {65, "Soprano Sax"},
    {66, "Alto Sax"},
    {67, "Tenor Sax"},
    {68, "Baritone Sax"},
    {69, "Oboe"},
    {70, "English Horn"},
    {71, "Bassoon"},
    {72, "Clarinet"},
    {73, "Piccolo"},
    {74, "Flute"},
    {75, "Recorder"},
    {76, "Pan Flute"},
    {77, "Blown Bottle"},
    {78, "Shakuhachi"},
    {79, "Whistle"},
    {80, "Ocarina"},
    {81, "Lead 1 (square)"},
    {82, "Lead 2 (sawtooth)"},
    {83, "Lead 3 (calliope)"},
    {84, "Lead 4 (chiff)"},
    {85, "Lead 5 (charang)"},
    {86, "Lead 6 (voice)"},
    {87, "Lead 7 (fifths)"},
    {88, "Lead 8 (bass + lead)"},
    {89, "Pad 1 (new age)"},
    {90, "Pad 2 (warm)"},
    {91, "Pad 3 (polysynth)"},
    {92, "Pad 4 (choir)"},
    {93, "Pad 5 (bowed)"},
    {94, "Pad 6 (metallic)"},
    {95, "Pad 7 (halo)"},
    {96, "Pad 8 (sweep)"},
    {97, "FX 1 (rain)"},
    {98, "FX 2 (soundtrack)"},
    {99, "FX 3 (crystal)"},
    {100, "FX 4 (atmosphere)"},
    {101, "FX 5 (brightness)"},
    {102, "FX 6 (goblins)"},
    {103, "FX 7 (echoes)"},
    {104, "FX 8 (sci-fi)"},
    {105, "Sitar"},
    {106, "Banjo"},
    {107, "Shamisen"},
    {108, "Koto"},
    {109, "Kalimba"},
    {110, "Bagpipe"},
    {111, "Fiddle"},
    {112, "Shanai"},
    {113, "Tinkle Bell"},
    {114, "Agogo"},
    {115, "Steel Drums"},
    {116, "Woodblock"},
    {117, "Taiko Drum"},
    {118, "Melodic Tom"},
    {119, "Synth Drum"},
    {120, "Reverse Cymbal"},
    {121, "Guitar Fret Noise"},
    {122, "Breath Noise"},
    {123, "Seashore"},
    {124, "Bird Tweet"},
    {125, "Telephone Ring"},
    {126, "Helicopter"},
    {127, "Applause"},
    {128, "Gunshot"},
}};

struct Drum {
  int note;
  std::string_view name;
};

// Notes 35 to 81 without a gap, which makes 47 rows. A row's index is its note less 35.
constexpr std::array<Drum, 47> kDrums{{
    {35, "Acoustic Bass Drum"},
    {36, "Bass Drum 1"},
    {37, "Side Stick"},
    {38, "Acoustic Snare"},
    {39, "Hand Clap"},
    {40, "Electric Snare"},
    {41, "Low Floor Tom"},
    {42, "Closed Hi-Hat"},
    {43, "High Floor Tom"},
    {44, "Pedal Hi-Hat"},
    {45, "Low Tom"},
    {46, "Open Hi-Hat"},
    {47, "Low-Mid Tom"},
    {48, "Hi-Mid Tom"},
    {49, "Crash Cymbal 1"},
    {50, "High Tom"},
    {51, "Ride Cymbal 1"},
    {52, "Chinese Cymbal"},
    {53, "Ride Bell"},
    {54, "Tambourine"},
    {55, "Splash Cymbal"},
    {56, "Cowbell"},
    {57, "Crash Cymbal 2"},
    {58, "Vibraslap"},
    {59, "Ride Cymbal 2"},
    {60, "Hi Bongo"},
    {61, "Low Bongo"},
    {62, "Mute Hi Conga"},
    {63, "Open Hi Conga"},
    {64, "Low Conga"},
    {65, "High Timbale"},
    {66, "Low Timbale"},
    {67, "High Agogo"},
    {68, "Low Agogo"},
    {69, "Cabasa"},
    {70, "Maracas"},
    {71, "Short Whistle"},
    {72, "Long Whistle"},
    {73, "Short Guiro"},
    {74, "Long Guiro"},
    {75, "Claves"},
    {76, "Hi Wood Block"},
    {77, "Low Wood Block"},
    {78, "Mute Cuica"},
    {79, "Open Cuica"},
    {80, "Mute Triangle"},
    {81, "Open Triangle"},
}};

// The rows are looked up by position: the build fails where one is out of place.
constexpr bool instruments_in_order() {
  // A row left out of the fixed-size array would leave a zeroed row at the end, whose number 0
  // fails this test too.
  for (std::size_t i = 0; i < kInstruments.size(); ++i) {
    if (kInstruments[i].number != static_cast<int>(i) + 1) return false;
  }
  return true;
}
constexpr bool drums_in_order() {
  for (std::size_t i = 0; i < kDrums.size(); ++i) {
    // The 35 here must agree with the first row, since general_midi_drum takes its offset from
    // that row.
    if (kDrums[i].note != static_cast<int>(i) + 35) return false;
  }
  return true;
}
static_assert(instruments_in_order(), "kInstruments must run from 1 to 128");
static_assert(drums_in_order(), "kDrums must run from note 35 up");

// Letters (lower case) and digits only.
bool same_name(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  // Moves k to the next letter or digit, or to the end of s. The cast matters because isalnum is
  // undefined for negative values, which a plain char may hold for bytes above 127.
  const auto skip = [](std::string_view s, std::size_t& k) {
    while (k < s.size() && !std::isalnum(static_cast<unsigned char>(s[k]))) ++k;
  };
  for (;;) {
    // Both sides skip before the end test, so a closing bracket left over in "Electric Bass
    // (finger)" does not spoil the match with "electric bass finger".
    skip(a, i);
    skip(b, j);
    // A match needs both names to run out together: "Flute" against "Flute 2" ends on one side
    // only and fails. This test also keeps the reads below within bounds.
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[j]))) {
      return false;
    }
    ++i;
    ++j;
  }
}

}  // namespace

std::optional<std::uint8_t> general_midi_program(std::string_view name) {
  for (const Instrument& instrument : kInstruments) {
    // The numbers 1 to 128 become 0 to 127, so "Violin", number 41, gives 40. The whole name has
    // to match: "Lead 1" does not find "Lead 1 (square)". A name without letters or digits matches
    // no row.
    if (same_name(instrument.name, name)) return static_cast<std::uint8_t>(instrument.number - 1);
  }
  return std::nullopt;
}

std::string_view general_midi_name(std::uint8_t program) {
  // A uint8_t can reach 255, so 128 and above give an empty view instead of reading past the
  // table.
  return program < kInstruments.size() ? kInstruments[program].name : std::string_view();
}

std::string_view general_midi_drum(int note) {
  const int index = note - kDrums.front().note;
  // Note 36 gives index 1, "Bass Drum 1"; note 34 gives -1 and note 82 gives 47, both outside. The
  // test is made on a signed index, before the cast below would turn a negative one into a huge
  // position.
  if (index < 0 || index >= static_cast<int>(kDrums.size())) return {};
  return kDrums[static_cast<std::size_t>(index)].name;
}

}  // namespace nuvor
