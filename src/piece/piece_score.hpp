// A piece of several parts as one MusicXML score: one part of the score for
// each part of the piece file, in its order, named as its track is. Each
// part is compiled as it is written, so memory stays the same whatever the
// length of the parts (a first pass over each part measures its range,
// drums and tuplets). A part's transposition moves its written notes (the
// score shows what sounds). Each part names its instrument: its General
// MIDI program, channel, volume and pan; a drum part is a percussion staff.
// Only the first part carries the tempo marks, as the MIDI file's tempos
// come from it. A form is written with its repeats and endings where every
// pass reads and plays as the form does (score_repeats.hpp), its bars
// numbered as written; the first pass measures each turn for that.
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
