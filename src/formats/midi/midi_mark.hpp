// nvs2mid's mark in the MIDI files it writes: a sequencer-specific meta
// event at time 0, the first event of the first track, which players skip.
// Its data is the manufacturer ID for non-commercial use (0x7D) followed by
// the program's name. An existing file is taken for one nvs2mid wrote, and
// so may be replaced without --force, only when it carries this event just
// there: files of other programs, and files of older nvs2mid releases
// written before the mark, are left alone unless --force is given.
#pragma once

#include <string_view>

namespace nuvor {

// The whole event as it stands in the track: delta time, meta, type,
// length, data.
inline constexpr std::string_view kMidiMarkEvent("\x00\xFF\x7F\x10\x7Dnvs2mid (NUVOR)", 20);

// True when `head`, the first bytes of a file, is a Standard MIDI File of
// format 0 with one track, or of format 1, whose first track starts with
// the mark.
bool carries_midi_mark(std::string_view head);

}  // namespace nuvor
