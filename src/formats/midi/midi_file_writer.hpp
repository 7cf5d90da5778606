// nvs2mid's MIDI file of one source, and how a MIDI file it wrote is told.
#pragma once

#include <memory>
#include <string_view>

#include "formats/format_writer.hpp"
#include "io/output_file.hpp"

namespace nuvor {

// A Standard MIDI File that carries nvs2mid's mark (midi_mark.hpp): format
// 0 with its one track, or format 1 (a piece of several parts).
bool looks_like_our_midi(std::string_view head);
inline constexpr FileMark kMidiFileMark{"MIDI file", &looks_like_our_midi};

std::unique_ptr<FormatWriter> make_midi_file_writer(WriterSetup& setup);

}  // namespace nuvor
