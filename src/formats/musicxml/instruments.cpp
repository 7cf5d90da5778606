/*
 * Writes a part's entry in the MusicXML part list and maps percussion notes to a staff place,
 * notehead and name. write_score_part goes over the part's instruments twice, first to name them,
 * then to give their MIDI channel, program, volume and pan. Both passes share one helper for the
 * ids, so the MIDI settings refer to instruments already declared. Drum names come from the same
 * table that drum_place reads for the staff position.
 */
#include "formats/musicxml/instruments.hpp"

#include <algorithm>
#include <array>

namespace nuvor::musicxml {

namespace {

// The note of the table's first entry: a note's index is its number minus this, so 38 reads entry
// 3, the acoustic snare.
constexpr int kFirstDrum = 35;

// The step and octave say where the note is drawn on the staff, not what it sounds. Entries are
// found by position alone, so they must follow the note numbers without a gap.
struct DrumEntry {
  char step;
  int octave;
  std::string_view notehead;
  std::string_view name;
};

// General MIDI's percussion, notes 35 to 81. Bass drums in the lowest
// spaces, snares in the third space, toms from the second space up to the
// top line, hi-hats above the staff and cymbals on the ledger line above,
// with crosses; Latin percussion and effects (which a drum kit has no line
// for) go in the spaces around the middle line with a triangle.
constexpr std::array<DrumEntry, 47> kDrums = {{
    {'E', 4, "normal", "Acoustic Bass Drum"},  // 35
    {'F', 4, "normal", "Bass Drum 1"},
    {'C', 5, "x", "Side Stick"},
    {'C', 5, "normal", "Acoustic Snare"},
    {'C', 5, "slash", "Hand Clap"},
    {'C', 5, "normal", "Electric Snare"},  // 40
    {'G', 4, "normal", "Low Floor Tom"},
    {'G', 5, "x", "Closed Hi-Hat"},
    {'A', 4, "normal", "High Floor Tom"},
    {'D', 4, "x", "Pedal Hi-Hat"},
    {'B', 4, "normal", "Low Tom"},  // 45
    {'G', 5, "circle-x", "Open Hi-Hat"},
    {'D', 5, "normal", "Low-Mid Tom"},
    {'E', 5, "normal", "Hi-Mid Tom"},
    {'A', 5, "x", "Crash Cymbal 1"},
    {'F', 5, "normal", "High Tom"},  // 50
    {'F', 5, "x", "Ride Cymbal 1"},
    {'B', 5, "x", "Chinese Cymbal"},
    {'F', 5, "diamond", "Ride Bell"},
    {'E', 5, "triangle", "Tambourine"},
    {'B', 5, "x", "Splash Cymbal"},  // 55
    {'A', 4, "triangle", "Cowbell"},
    {'B', 5, "circle-x", "Crash Cymbal 2"},
    {'A', 4, "slash", "Vibraslap"},
    {'E', 5, "x", "Ride Cymbal 2"},
    {'E', 5, "triangle", "Hi Bongo"},  // 60
    {'D', 5, "triangle", "Low Bongo"},
    {'E', 5, "slash", "Mute Hi Conga"},
    {'D', 5, "slash", "Open Hi Conga"},
    {'B', 4, "slash", "Low Conga"},
    {'E', 5, "inverted triangle", "High Timbale"},  // 65
    {'D', 5, "inverted triangle", "Low Timbale"},
    {'E', 5, "diamond", "High Agogo"},
    {'D', 5, "diamond", "Low Agogo"},
    {'E', 5, "cross", "Cabasa"},
    {'D', 5, "cross", "Maracas"},  // 70
    {'E', 5, "slashed", "Short Whistle"},
    {'D', 5, "back slashed", "Long Whistle"},
    {'E', 5, "left triangle", "Short Guiro"},
    {'D', 5, "left triangle", "Long Guiro"},
    {'E', 5, "square", "Claves"},  // 75
    {'E', 5, "inverted triangle", "Hi Wood Block"},
    {'D', 5, "inverted triangle", "Low Wood Block"},
    {'E', 5, "circle dot", "Mute Cuica"},
    {'D', 5, "circle dot", "Open Cuica"},
    {'E', 5, "triangle", "Mute Triangle"},  // 80
    {'D', 5, "triangle", "Open Triangle"},
}};

// `unpitched` is the drum's MIDI note, or -1 for a pitched part, which gets no midi-unpitched
// element.
void write_midi_instrument(XmlOutput& xml, std::string_view id, const PartInstrument& instrument,
                           int unpitched) {
  xml.write("      <midi-instrument id=\"");
  xml.write(id);
  xml.write("\">\n        <midi-channel>");
  // MusicXML counts channels, programs and unpitched notes from 1, while the values here count
  // from 0: drum 38 is written as 39.
  xml.write_int(instrument.channel + 1);
  xml.write("</midi-channel>\n        <midi-program>");
  xml.write_int(instrument.program + 1);
  xml.write("</midi-program>\n");
  if (unpitched >= 0) {
    xml.write("        <midi-unpitched>");
    xml.write_int(unpitched + 1);
    xml.write("</midi-unpitched>\n");
  }
  xml.write("        <volume>");
  xml.write_hundredths(volume_hundredths(instrument.volume));
  xml.write("</volume>\n        <pan>");
  xml.write_int(pan_degrees(instrument.pan));
  xml.write("</pan>\n      </midi-instrument>\n");
}

}  // namespace

DrumPlace drum_place(int note) {
  DrumPlace place;
  // The 47 entries end at note 81. Outside them no name is set, and write_score_part makes up a
  // numbered one.
  if (note < kFirstDrum || note >= kFirstDrum + static_cast<int>(kDrums.size())) {
    // A sound outside General MIDI's kit: on the middle line, a triangle.
    place.step = 'B';
    place.octave = 4;
    place.notehead = "triangle";
    return place;
  }
  const DrumEntry& entry = kDrums[static_cast<std::size_t>(note - kFirstDrum)];
  place.step = entry.step;
  place.octave = entry.octave;
  place.notehead = entry.notehead;
  place.name = entry.name;
  return place;
}

// The result is in hundredths of a percent. Adding 63, half of 127 rounded down, rounds to the
// nearest: 100 gives 1000063 / 127 = 7874, or 78.74 percent, and 127 gives exactly 10000. A
// negative volume counts as 0.
std::int64_t volume_hundredths(std::int16_t volume) {
  const std::int64_t v = std::clamp<std::int64_t>(volume, 0, 127);
  return (v * 100 * 100 + 63) / 127;
}

std::int64_t pan_degrees(std::int16_t pan) {
  // There are 64 steps below the middle but 63 above, so each side has its own divisor and both
  // ends reach 90 degrees. Fractions are dropped toward zero: 32 gives -45, and 96 gives 2880 / 63
  // = 45.
  const std::int64_t p = std::clamp<std::int64_t>(pan, 0, 127);
  // 0 hard left (-90), 64 the middle (0), 127 hard right (90).
  return p <= 64 ? (p - 64) * 90 / 64 : (p - 64) * 90 / 63;
}

void write_score_part(XmlOutput& xml, int number, const PartInstrument& instrument) {
  xml.write("    <score-part id=\"P");
  xml.write_int(number);
  xml.write("\">\n      <part-name>");
  xml.write_text(instrument.name, false);
  xml.write("</part-name>\n");
  // In part 2, drum 38 becomes P2-I39, and the one instrument of a pitched part P2-I1.
  const auto id = [number](int drum) {
    std::string text = "P" + std::to_string(number) + "-I";
    text += std::to_string(drum < 0 ? 1 : drum + 1);
    return text;
  };
  // Calls `write` with an id and a drum note, in rising note order, or once with -1 for a pitched
  // part. Both passes below use it, so they list the same instruments in the same order.
  const auto each_instrument = [&](const auto& write) {
    if (!instrument.drums) {
      write(id(-1), -1);
      return;
    }
    // A drum part that plays nothing still names a drum: its snare.
    constexpr int kSnare = 38;
    // With no drum played the loop below finds nothing, so this is the part's one instrument.
    if (instrument.drums_played.none()) write(id(kSnare), kSnare);
    for (int note = 0; note < 128; ++note) {
      if (instrument.drums_played.test(static_cast<std::size_t>(note))) write(id(note), note);
    }
  };
  each_instrument([&](const std::string& name, int drum) {
    xml.write("      <score-instrument id=\"");
    xml.write(name);
    xml.write("\">\n        <instrument-name>");
    if (drum < 0) {
      xml.write_text(instrument.name, false);
    } else {
      const std::string_view sound = drum_place(drum).name;
      // A played note outside the table, such as 20, is named "Drum 20".
      xml.write_text(sound.empty() ? "Drum " + std::to_string(drum) : std::string(sound), false);
    }
    xml.write("</instrument-name>\n      </score-instrument>\n");
  });
  // This needs a pass of its own because MusicXML wants every score-instrument of a part before
  // its first midi-instrument.
  each_instrument([&](const std::string& name, int drum) {
    write_midi_instrument(xml, name, instrument, drum);
  });
  xml.write("    </score-part>\n");
}

}  // namespace nuvor::musicxml
