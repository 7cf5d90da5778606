// A piece of several parts as one MusicXML score: one part of the score for
// each part of the piece file, in its order, named as its track is. Each
// part is compiled as it is written, so memory stays the same whatever the
// length of the parts. A part's transposition moves its written notes (the
// score shows what sounds).
#pragma once

#include <cstdint>
#include <string>

#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"
#include "piece/piece_section.hpp"

namespace nuvor {

// Writes the score to `out`. What a score cannot show goes to `warnings`,
// under the part's heading; the compile's own warnings are not repeated
// (the MIDI file's assembly reports them). Returns an empty text, or what
// went wrong ("can't read band/bass.NVS", "can't write").
std::string write_piece_score(const Piece& piece, PartSources& sources, ByteSink& out,
                              TextWriter& warnings, std::int16_t whole_ticks,
                              const PieceSection& section = {});

}  // namespace nuvor
