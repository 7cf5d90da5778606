// A piece of several parts as one page that plays and follows it
// (formats/page/page_writer.hpp): the roll with every part in its colour,
// and every part's text, one on view at a time, each with what the compile
// said of it. The playhead and the marks follow every part at once.
//
// Memory stays the same whatever the length of the parts: each part is
// compiled once to measure the roll and once more to draw it, and its text
// is read from its file again as it is written.
#pragma once

#include <cstdint>
#include <string>

#include "io/text_writer.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"
#include "piece/piece_section.hpp"

namespace nuvor {

// Writes the page to `out`; a roll cut short says so on `warnings`. Returns
// an empty text, or what went wrong ("can't read band/bass.NVS", "can't
// write").
std::string write_piece_page(const Piece& piece, PartSources& sources, TextWriter& out,
                             TextWriter& warnings, std::int16_t whole_ticks,
                             const PieceSection& section);

}  // namespace nuvor
