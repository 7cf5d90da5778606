// Each format's writer for a piece of several parts, behind one signature:
// the piece's MIDI file is put together first (piece_command.hpp), then each
// output is written from it or from the parts' sources again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/format_writer.hpp"
#include "formats/sound/sound_process.hpp"
#include "io/output_file.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_command.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_section.hpp"

namespace nuvor {

// What a piece's writer is given: the piece and its MIDI file put together,
// the output opened at `place`, and a sound file's synthesiser.
struct PieceWriterSetup {
  const Piece& piece;
  const AssembledPiece& midi;
  OutputFile& file;
  TextWriter& warnings;
  std::int16_t whole_ticks;
  OutputPlace place;
  SoundProcess* audio = nullptr;
  PieceSection section = {};
};

// What came of it. A `problem` is said with the output's name after it,
// unless `says_all`, when it is the whole message.
struct PieceWritten {
  std::string problem;
  bool says_all = false;
  std::string details;  // what the "wrote" line adds
  // Files the writer keeps open until the outputs are replaced together,
  // and the further files written beside the output.
  std::shared_ptr<void> held_open;
  std::vector<WrittenFile> further;
};

using WritePiece = PieceWritten (*)(PieceWriterSetup& setup);

PieceWritten write_piece_midi_output(PieceWriterSetup& setup);
PieceWritten write_piece_score_output(PieceWriterSetup& setup);
// The score engraved by LilyPond (formats/pdf/score_pdf.hpp).
PieceWritten write_piece_pdf_output(PieceWriterSetup& setup);
PieceWritten write_piece_roll_output(PieceWriterSetup& setup);
PieceWritten write_piece_wav_output(PieceWriterSetup& setup);
PieceWritten write_piece_flac_output(PieceWriterSetup& setup);
PieceWritten write_piece_ogg_output(PieceWriterSetup& setup);
PieceWritten write_piece_events_output(PieceWriterSetup& setup);
PieceWritten write_piece_page_output(PieceWriterSetup& setup);

}  // namespace nuvor
