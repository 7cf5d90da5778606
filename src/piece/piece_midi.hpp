// A piece of several parts as one Standard MIDI File of format 1: a first
// track with the piece's name, its tempos and its time and key signatures
// (all from the first part), then one track per part with the part's name,
// program, volume and pan at time 0 and its notes on its channel.
//
// Each part is compiled as its track is written, so memory stays the same
// whatever the length of the parts; the first part is compiled twice (once
// for the first track, once for its own). A track's length, which stands
// before the track, is filled in once the track is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/diagnostic_table.hpp"
#include "core/event_sink.hpp"
#include "io/byte_io.hpp"
#include "io/patchable_sink.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_section.hpp"

namespace nuvor {

// Where the parts' bytes come from: files for nvs2mid, memory for tests.
class PartSources {
 public:
  virtual ~PartSources() = default;
  // The source of `part` from its start, until the next call or close();
  // nullptr when it cannot be opened.
  virtual ByteSource* open(const PiecePart& part) = 0;
  // Ends the read of the source opened last: false when reading it failed.
  virtual bool close() = 0;
};

struct PieceMidiSettings {
  // Ticks per whole note ("DEV"); must be positive.
  std::int16_t whole_ticks = 192;
  // The bar check of every part, and a report of parts whose bar counts differ.
  bool check_bars = false;
  // The compile's warnings and syntax errors as compilers write them
  // ("bass.NVS:3:5: warning: ..."), at their places; otherwise in the
  // listing compiler's forms.
  bool compiler_reports = false;
  // With compiler_reports, the hints for other notations' habits to give
  // beside them; nullptr for none. Not owned.
  const HintSwitches* hints = nullptr;
  // Any further sink that should hear a part's compile with its track (a
  // picture of every part, say); may give nullptr. Called once per part,
  // in order, before that part is compiled.
  std::function<EventSink*(const PiecePart& part, std::size_t index)> also_hears;
  // The bars every track holds; the bar check still hears every bar.
  PieceSection section;
};

enum class PieceMidiStatus {
  kWritten,
  kSourceUnreadable,  // `part` could not be opened or read
  kWriteFailed,
  kTrackTooLong,  // `part`'s track is longer than a track chunk can hold
};

struct PieceMidiOutcome {
  PieceMidiStatus status = PieceMidiStatus::kWritten;
  std::size_t part = 0;
  // Some part had a syntax error: its track holds only what the compile kept.
  bool source_faulty = false;
  // Reports of the bar check: bars that do not fit, and parts of other lengths.
  long bar_reports = 0;
  // Whether the first part reached the section's first bar, and the bars
  // it began (for saying how far the section lies past its end).
  bool section_reached = true;
  std::int64_t bars_begun = 0;
};

// Writes the file to `out`, from its first byte. The compile's warnings,
// those about what MIDI cannot hold and the bar check go to `console`, each
// part's under a heading line of its own.
PieceMidiOutcome write_piece_midi(const Piece& piece, PartSources& sources, PatchableSink& out,
                                  TextWriter& console, const PieceMidiSettings& settings);

}  // namespace nuvor
