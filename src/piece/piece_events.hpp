// A piece of several parts as one event list (docs/events-json.md): the
// first line lists the parts, then come the events of each part in turn,
// each naming its part and its source beside its line and column. Every
// part starts at tick 0; the seconds of every part follow the first part's
// tempos, which the piece plays at. A part with a form plays it, each event
// also naming its section and the how-many-th time that section plays.
//
// Memory stays the same whatever the length of the parts: each part is
// compiled as its events are written (the first once more before, for its
// tempos).
#pragma once

#include <cstdint>
#include <string>

#include "io/text_writer.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"
#include "piece/piece_section.hpp"

namespace nuvor {

// Returns an empty text, or what went wrong ("can't read band/bass.NVS",
// "can't write").
std::string write_piece_events(const Piece& piece, PartSources& sources, TextWriter& out,
                               std::int16_t whole_ticks, const PieceSection& section);

// The first line's "parts" array: each part's number, name, source,
// instrument, channel (1 to 16), whether it is a drum part and its
// transposition.
std::string piece_parts_json(const Piece& piece);

}  // namespace nuvor
