/*
 * Plays a part into one sink, either from its single source or turn by turn through its form. Each
 * turn's events pass through a SectionSink, which is given the turn's bars, and then a
 * FormJoinSink shared by all turns.
 */
#include "piece/part_play.hpp"

#include "piece/form_join_sink.hpp"

namespace nuvor {

PiecePart turn_source(const PiecePart& part, const FormTurn& turn) {
  PiecePart source;
  source.source = turn.source;
  source.path = turn.path;
  source.name = part.name;
  source.line = part.line;
  return source;
}

PartPlayed play_part(const PiecePart& part, PartSources& sources, EventSink& sink,
                     EventPlace* place, const CompileTurn& compile_turn) {
  PartPlayed played;
  if (part.form.empty()) {
    ByteSource* source = sources.open(part);
    if (source == nullptr) return {false, false};
    played.accepted = compile_turn(*source, nullptr, sink);
    played.readable = sources.close();
    return played;
  }
  FormJoinSink join(sink);
  for (const FormTurn& turn : part.form) {
    ByteSource* source = sources.open(turn_source(part, turn));
    if (source == nullptr) return {false, false, &turn};
    join.begin_section();
    SectionSink section(join, turn.from, turn.to, place);
    // The compile stands left of the && so that later turns are still compiled after one was
    // refused.
    played.accepted = compile_turn(*source, &turn, section) && played.accepted;
    join.end_section();
    if (!sources.close()) return {false, played.accepted, &turn};
  }
  return played;
}

}  // namespace nuvor
