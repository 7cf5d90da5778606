// The piece file of an import of several voices (the form of docs/pieces.md):
// a comment that says who wrote it, the piece's name, and a part line per
// voice with its name, instrument, channel, volume and pan as the MIDI file
// set them, or `drums`.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "formats/midi_import/midi_import.hpp"

namespace nuvor::import {

// What a piece file written by mid2nvs starts with.
inline constexpr std::string_view kPieceMark = "# Written by mid2nvs";

// `sources[i]` is the file name of part i as the piece file names it
// (relative to the piece file's folder).
std::string piece_file_text(std::string_view from, std::string_view piece_name,
                            std::span<const PartInfo> parts, std::span<const std::string> sources);

}  // namespace nuvor::import
