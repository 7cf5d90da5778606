// The voices of a part as one stream of events, as a single source with
// chords would give it: each voice is compiled into a spool of its own
// (through its form), and the spools are read side by side, always on from
// the voice that stands earliest in time, the lower voice first where two
// stand together. A note's step becomes the time to the next event of any
// voice, so the notes of all voices sound where they stand in their own.
//
// The first voice leads: its bar lines, tempos, key and time signatures and
// volume are the part's; the other voices give only their notes, rests and
// quoted texts. Tuplets are not marked in the merged stream (the grouping
// of one voice's tones would enclose the others'): their tones still come
// at their times. Memory stays the same however long the voices: the
// spools are temporary files.
#pragma once

#include <functional>

#include "core/event_sink.hpp"
#include "io/source_place.hpp"
#include "piece/part_play.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"

namespace nuvor {

// Told which voice (1 to 4) the next event comes from, before it is handed
// on; a sink that tells voices apart (the roll, the JSON events) takes it.
class VoiceListener {
 public:
  virtual ~VoiceListener() = default;
  virtual void voice_begins(int voice) = 0;
};

// Plays `part` into `sink`: as play_part for a part of one voice, else its
// voices merged. The compile of a voice other than the first is handed a
// turn naming the voice's source when the voice has no form, so that its
// reports name it.
// `voice_hears`, when given, may name a further sink for each voice after
// the first that hears the voice's own compile (its bar check, say).
using VoiceHears = std::function<EventSink*(const PiecePart& voice)>;
PartPlayed play_voices(const PiecePart& part, PartSources& sources, EventSink& sink,
                       EventPlace* place, const CompileTurn& compile_turn,
                       VoiceListener* listener = nullptr, const VoiceHears& voice_hears = {});

// The part's voices, the part itself the first.
std::vector<const PiecePart*> voices_of(const PiecePart& part);

// The compile of a voice: `compile_turn` with a whole-source turn for a
// voice after the first that has no form.
CompileTurn voice_compile(const PiecePart& voice, const CompileTurn& compile_turn);

}  // namespace nuvor
