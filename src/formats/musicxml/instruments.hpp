// The instrument of each part of a score, so that a notation program plays
// the part with the sound the MIDI file gives it: the General MIDI program,
// channel, volume and pan of the part.
//
// A drum part is unpitched: one instrument for each drum it plays (its
// General MIDI note on channel 10), each written on the line of the staff
// where drum-kit notation usually puts it, with a cross for cymbals and
// hi-hats (drum_place).
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/musicxml/xml_output.hpp"

namespace nuvor::musicxml {

struct PartInstrument {
  std::string name = "Music";  // the part's name, also its instrument's
  std::uint8_t program = 0;    // 0 to 127: General MIDI program minus one
  std::uint8_t channel = 0;    // 0 to 15
  std::int16_t volume = 100;   // 0 to 127, controller 7
  std::int16_t pan = 64;       // 0 to 127, 64 the middle
  bool drums = false;
  std::bitset<128> drums_played;  // for a drum part: the notes it plays
};

// Where drum-kit notation writes a drum: the step and octave of its line or
// space on a five-line staff read as treble, and its notehead.
struct DrumPlace {
  char step = 'C';
  int octave = 5;
  std::string_view notehead = "normal";
  std::string_view name;  // General MIDI's name of the sound
};
DrumPlace drum_place(int note);

// The score-part of part `number` in the part list, with its instruments.
void write_score_part(XmlOutput& xml, int number, const PartInstrument& instrument);

// MusicXML's volume (percent of the loudest) and pan (degrees, -90 the
// left, 90 the right) of a MIDI controller's value.
std::int64_t volume_hundredths(std::int16_t volume);
std::int64_t pan_degrees(std::int16_t pan);

}  // namespace nuvor::musicxml
