// A part played from its start to its end: its source compiled once, or the
// sections of its form compiled one after another, each when its turn comes
// (so that memory stays the same however long the form), cut to its bars and
// joined to the one before as if the form were written out in one source.
#pragma once

#include <functional>
#include <optional>

#include "core/event_sink.hpp"
#include "events/section_sink.hpp"
#include "io/byte_io.hpp"
#include "io/source_place.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"

namespace nuvor {

// One compile of the part's source, or of the source of a turn of its form
// (`turn` nullptr for a part without one): the caller's compile, with its
// reports. True when the compile accepted the source.
using CompileTurn = std::function<bool(ByteSource& source, const FormTurn* turn, EventSink& sink)>;

struct PartPlayed {
  bool readable = true;              // every source could be opened and read
  bool accepted = true;              // every compile accepted its source
  const FormTurn* failed = nullptr;  // the turn whose source could not be read
};

// `place` is the compile's event_place, or nullptr when places are not kept.
PartPlayed play_part(const PiecePart& part, PartSources& sources, EventSink& sink,
                     EventPlace* place, const CompileTurn& compile_turn);

// The source a turn reads, as PartSources opens it.
PiecePart turn_source(const PiecePart& part, const FormTurn& turn);

}  // namespace nuvor
