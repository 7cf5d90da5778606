// What nvs2mid does with a piece file: reads it, checks it, and writes the
// format 1 MIDI file of its parts. Files and messages only; the piece file's
// rules are in piece_file.hpp, the MIDI file's in piece_midi.hpp.
#pragma once

#include <cstdint>
#include <string>

#include "io/text_writer.hpp"

namespace nuvor {

struct PieceRequest {
  std::string piece_file;
  std::string midi_file;
  bool check_bars = false;
  std::int16_t whole_ticks = 192;  // positive
};

// The compile's and the bar check's reports go to `out`, mistakes in the
// piece file and file errors to `err`. Returns the exit status: 0 written,
// 1 a file could not be read or written, 2 a mistake in the piece file.
int run_piece(const PieceRequest& request, TextWriter& out, TextWriter& err);

}  // namespace nuvor
