// The voices of a part on one staff of the score. Each voice is written by a
// MusicXML writer of its own (its voice number, its stems) into a temporary
// file; then the staff is put together bar by bar: the first voice's bar as
// written, and before its end, for each further voice, a <backup> to the
// bar's start and that voice's notes and rests of the same bar. Voices last
// equally long (the piece file's check), and each follows its own bar lines
// and time signatures, which should agree with the first voice's: the
// first voice's bars, attributes and tempo marks are the staff's. Memory
// stays the same however long the voices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/musicxml/musicxml_writer.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "piece/part_play.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"
#include "piece/piece_section.hpp"

namespace nuvor {

// Widens `settings` (range, divisions) by the voices after the first, each
// surveyed in turn. Returns an empty text, or "can't read SOURCE".
std::string survey_voices(const PiecePart& part, PartSources& sources, const PieceSection& section,
                          const CompileTurn& compile_turn, MusicXmlSettings& settings);

// Writes the part's staff, all its voices, to `out`. `settings` are the
// part's; each voice gets its number and stems. Returns an empty text, or
// what went wrong ("can't read bass.NVS", "can't write").
std::string write_voiced_part(const PiecePart& part, PartSources& sources, ByteSink& out,
                              TextWriter& warnings, const MusicXmlSettings& settings,
                              const PieceSection& section, const CompileTurn& compile_turn);

}  // namespace nuvor
