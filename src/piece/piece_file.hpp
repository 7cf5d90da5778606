// A piece file: the name of a piece and its parts, one a line, each a source
// with its instrument and where it plays. For example
//
//   # Harbour Lights: a tune, a bass line and a drum kit.
//   piece Harbour Lights
//   part band/melody.NVS  instrument="Alto Sax"  pan=80
//   part band/bass.NVS    instrument=34  transpose=-12  volume=110
//   part band/drums.NVS   drums
//
// A "#" starts a comment (outside quotes); blank lines are skipped. Every
// mistake is reported as "FILE:LINE: what is wrong", and a piece with any
// mistake is not played at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvor {

inline constexpr std::uint8_t kDrumChannel = 9;  // channel 10 of General MIDI
inline constexpr std::int16_t kDefaultPartVolume = 100;
inline constexpr std::int16_t kCentrePan = 64;
// A part may hold up to four voices on its staff, the part's own source the first.
inline constexpr std::size_t kMostVoices = 4;
// A format 1 MIDI file counts its tracks in 16 bits; the first holds the
// piece's tempos, a track each part follows.
inline constexpr std::size_t kMostParts = 65534;

// One turn of a part's form: a section, a source or a range of its bars,
// played once. Where a repeat sign or an ending stands is kept for the score.
struct FormTurn {
  std::string section;        // the section's name
  std::string source;         // as written, ".NVS" added as for nuvor
  std::string path;           // where to read it
  std::int64_t from = 1;      // the first bar
  std::int64_t to = 0;        // the last bar, 0 for the end of the source
  int pass = 1;               // the how-many-th time the section plays in the form
  int ending = 0;             // 1, 2, ... for a turn under an ending's bracket
  bool repeat_start = false;  // a |: stands before it
  bool repeat_end = false;    // a :| stands after it
  int line = 0;               // the section's line, for what is wrong with its bars
};

struct PiecePart {
  std::string source;  // as written in the piece file, ".NVS" added as for nuvor
  std::string path;    // where to read it: relative names start at the piece file's folder
  std::string name;    // the track's name; the source's file name without extension by default
  std::uint8_t program = 0;  // 0 to 127 (General MIDI number minus one)
  std::uint8_t channel = 0;  // 0 to 15
  std::int16_t transpose = 0;
  std::int16_t volume = kDefaultPartVolume;
  std::int16_t pan = kCentrePan;
  bool drums = false;
  int line = 0;  // where the piece file lists it
  // The sections it plays in order, the form unrolled; empty for the source
  // played once from start to end.
  std::vector<FormTurn> form;
  // The further voices on the part's staff (voice 2 on), each a source with
  // its own form, played on the part's channel with its settings.
  std::vector<PiecePart> voices;
  int voice = 1;  // which voice of its part this is
};

struct Piece {
  std::string name;
  std::vector<PiecePart> parts;
};

struct PieceFileResult {
  Piece piece;
  std::vector<std::string> errors;  // "FILE:LINE: what is wrong", in the order of the lines
  bool ok() const { return errors.empty(); }
};

// Whether a source named by its path can be read; tests pass their own.
using SourceExists = std::function<bool(const std::string& path)>;

// Reads the text of the piece file named `file_name` (the name used in the
// messages and to find the sources). Channels not given go to the parts in
// order, 1 to 16 without 10, skipping those that parts name.
PieceFileResult parse_piece_file(std::string_view text, std::string_view file_name,
                                 const SourceExists& source_exists);

// The extension that marks a piece file rather than a source.
inline constexpr std::string_view kPieceExtension = ".piece";
bool is_piece_file(std::string_view name);

}  // namespace nuvor
