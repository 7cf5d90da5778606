// What nvs2mid does with a piece file: reads and checks it, and puts the
// MIDI file of its parts together. Files and messages only; the piece
// file's rules are in piece_file.hpp, the MIDI file's in piece_midi.hpp.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "formats/roll/roll_pictures.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"
#include "piece/piece_section.hpp"

namespace nuvor {

// Reads and checks the piece file `piece_file`. On a mistake writes every
// message to `err` and gives nothing, with `status` 2 for mistakes in the
// file and 1 when it cannot be read (a file of more than 1 MiB is not
// read). Parts are read only from the piece file's folder and below, and
// from `allowed_folders` (part_places.hpp).
std::optional<Piece> load_piece(const std::string& piece_file, TextWriter& err, int& status,
                                const std::vector<std::string>& allowed_folders = {});

// The piece file and every part's source, as they are on the disk, so that
// no output replaces them.
std::vector<struct stat> piece_inputs(const std::string& piece_file, const Piece& piece);

// The MIDI file of a piece, put together in a temporary file (every track's
// length is filled in once the track is written) and then copied to each
// output, so that an output may be any file, a device or a pipe.
class AssembledPiece {
 public:
  AssembledPiece() = default;
  AssembledPiece(const AssembledPiece&) = delete;
  AssembledPiece& operator=(const AssembledPiece&) = delete;
  ~AssembledPiece();

  // Returns an empty text, or what went wrong ("can't read band/bass.NVS").
  std::string assemble(const Piece& piece, TextWriter& reports, const PieceMidiSettings& settings);
  const PieceMidiOutcome& outcome() const { return outcome_; }
  // False when the bytes could not all be read back or written.
  bool copy_to(ByteSink& out) const;
  // The assembled file, for a reader of its own (the sound's player).
  int fd() const { return file_ == nullptr ? -1 : fileno(file_); }

 private:
  std::FILE* file_ = nullptr;
  PieceMidiOutcome outcome_;
};

// The score of a piece, its parts read from their files as they are
// written (piece_score.hpp). Returns an empty text, or what went wrong.
std::string write_piece_score_file(const Piece& piece, ByteSink& out, TextWriter& warnings,
                                   std::int16_t whole_ticks, const PieceSection& section);

// The piano roll of a piece, its parts read from their files as it is
// drawn (piece_roll.hpp). Returns an empty text, or what went wrong.
std::string write_piece_roll_file(const Piece& piece, RollPictures& pictures, TextWriter& warnings,
                                  std::int16_t whole_ticks, const PieceSection& section);

// The event list of a piece (piece_events.hpp) and its page
// (piece_page.hpp), their parts read from their files as they are written.
// Each returns an empty text, or what went wrong.
std::string write_piece_events_file(const Piece& piece, ByteSink& out, std::int16_t whole_ticks,
                                    const PieceSection& section);
std::string write_piece_page_file(const Piece& piece, ByteSink& out, TextWriter& warnings,
                                  std::int16_t whole_ticks, const PieceSection& section);

}  // namespace nuvor
