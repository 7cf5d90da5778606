// A piece of several parts as one piano roll: every part on the same roll
// in its own colour, named in the legend, a drum part as marks on the rows
// of its drums, a transposed part as it sounds (piano_roll_writer.hpp).
//
// Memory stays the same whatever the length of the parts: each part is
// compiled once, its events kept in a temporary file (an event spool) while
// the parts are measured. The pictures are laid out in time and written one
// after another, with one picture open at a time as the roll of one source
// has: each picture takes every part's events up to its end, each part
// going on from where it stopped in the picture before.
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

// The legend's entries of a piece's parts, with how each is drawn: one for
// each voice of each part, a part's voices in its colour.
std::vector<RollPart> roll_parts(const Piece& piece);
// What each entry plays, in the same order: a part, or a voice of it.
std::vector<const PiecePart*> roll_voices(const Piece& piece);

// Draws the roll into `pictures`; a roll cut short says so on `warnings`.
// Returns an empty text, or what went wrong ("can't read band/bass.NVS",
// "can't write").
std::string write_piece_roll(const Piece& piece, PartSources& sources, RollPictures& pictures,
                             TextWriter& warnings, std::int16_t whole_ticks,
                             const PieceSection& section = {});

}  // namespace nuvor
