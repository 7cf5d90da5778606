// A piece of several parts as one piano roll: every part on the same roll
// in its own colour, named in the legend, a drum part as marks on the rows
// of its drums, a transposed part as it sounds (piano_roll_writer.hpp).
//
// Memory stays the same whatever the length of the parts: each part is
// compiled once to measure the roll, then once for each picture, which it
// draws into while the picture is open. The pictures are laid out in time
// and written one after another, so a part cannot come back to a picture
// once the next is open; compiling it again per picture keeps one picture
// open at a time, as the roll of one source does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/roll/piano_roll_writer.hpp"
#include "formats/roll/roll_pictures.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"
#include "piece/piece_section.hpp"

namespace nuvor {

// The legend's entries of a piece's parts, with how each is drawn.
std::vector<RollPart> roll_parts(const Piece& piece);

// Draws the roll into `pictures`; a roll cut short says so on `warnings`.
// Returns an empty text, or what went wrong ("can't read band/bass.NVS",
// "can't write").
std::string write_piece_roll(const Piece& piece, PartSources& sources, RollPictures& pictures,
                             TextWriter& warnings, std::int16_t whole_ticks,
                             const PieceSection& section = {});

}  // namespace nuvor
