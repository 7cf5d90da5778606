// Plays a whole Standard MIDI File (format 0 or 1) to a listener: the
// events of all its tracks merged in time order, read from the file a
// block at a time through one small cursor per track, so that memory grows
// with the number of tracks and never with their length.
#pragma once

#include <cstdint>
#include <string>

#include "formats/sound/midi_track_decoder.hpp"

namespace nuvor {

struct MidiFileShape {
  std::uint16_t ticks_per_quarter = 0;
  std::uint16_t tracks = 0;
};

// Reads the header of the MIDI file open on `fd` (read from its start,
// whatever the descriptor's position); "" or what is wrong.
std::string read_midi_shape(int fd, MidiFileShape& shape);

// Hands every event to `listener` in time order (at one tick, the earlier
// track's first), then end() once, at the latest track's end. `keep_going`
// is asked between events; returns "" or what is wrong with the file.
std::string play_midi_file(int fd, TrackListener& listener, bool (*keep_going)(void*) = nullptr,
                           void* context = nullptr);

}  // namespace nuvor
