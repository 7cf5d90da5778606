/*
 * Writes a piece as a JSON event list by compiling each voice of each part in turn straight into
 * the writer. With more than one part or voice, the first part is compiled once beforehand into a
 * `TempoMap`, which the later ones take their seconds from. One `EventPlace` is shared by the
 * compiler, the section cut and the writer, so an event can be written with its place in the
 * source.
 */
#include "piece/piece_events.hpp"

#include <memory>

#include "compile/compile.hpp"
#include "core/general_midi.hpp"
#include "events/tempo_map.hpp"
#include "formats/json/json_events_writer.hpp"
#include "piece/part_play.hpp"
#include "piece/voice_merge.hpp"

namespace nuvor {

std::string piece_parts_json(const Piece& piece) {
  std::string parts = "[";
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    const PiecePart& part = piece.parts[i];
    if (i > 0) parts += ',';
    parts += "{\"part\":" + std::to_string(i + 1);
    parts += ",\"name\":" + json_quoted(part.name);
    parts += ",\"source\":" + json_quoted(part.source);
    parts += ",\"instrument\":" +
             json_quoted(part.drums ? "drum kit" : std::string(general_midi_name(part.program)));
    // Channels are kept from 0 and shown from 1: a stored 9 is written as 10.
    parts += ",\"channel\":" + std::to_string(part.channel + 1);
    parts += part.drums ? ",\"drums\":true" : ",\"drums\":false";
    parts += ",\"transpose\":" + std::to_string(part.transpose);
    if (!part.voices.empty()) {
      parts += ",\"voices\":[";
      for (const PiecePart* voice : voices_of(part)) {
        // Voices count from 1, the part's own source, so the comma comes before voice 2 and later.
        if (voice->voice > 1) parts += ',';
        parts += "{\"voice\":" + std::to_string(voice->voice) +
                 ",\"source\":" + json_quoted(voice->source) + "}";
      }
      parts += "]";
    }
    parts += "}";
  }
  return parts + "]";
}

std::string write_piece_events(const Piece& piece, PartSources& sources, TextWriter& out,
                               std::int16_t whole_ticks, const PieceSection& section) {
  NullSink quiet_sink;
  auto quiet = std::make_unique<TextWriter>(quiet_sink);  // said already with the MIDI file
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  EventPlace place;
  const auto unreadable = [](const PartPlayed& played, const PiecePart& part) {
    // Within a form the failure may lie in a turn's source, which is then named instead of the
    // part's.
    return "can't read " + (played.failed != nullptr ? played.failed->source : part.source);
  };

  // The first part's tempos, through its form, which every later part plays at.
  auto tempos = std::make_unique<TempoMap>();
  // A single part of one voice has nothing after it that needs its tempos, so the extra compile is
  // skipped.
  if (piece.parts.size() > 1 || !piece.parts[0].voices.empty()) {
    PartSection cut(section, *tempos, nullptr);
    const PartPlayed played = play_part(piece.parts[0], sources, cut.events(), nullptr,
                                        [&](ByteSource& source, const FormTurn*, EventSink& sink) {
                                          return compile(source, sink, *quiet, settings);
                                        });
    // The JSON writer does not exist yet, so this failure leaves the output without a first line.
    if (!played.readable) return unreadable(played, piece.parts[0]);
  }

  settings.event_place = &place;
  auto events =
      std::make_unique<JsonEventsWriter>(out, whole_ticks, place, piece_parts_json(piece));
  // A turn of a form names its section and pass, and the source its places point into.
  const CompileTurn compile_turn = [&](ByteSource& source, const FormTurn* turn, EventSink& sink) {
    if (turn != nullptr) events->set_turn(turn->source, turn->section, turn->pass);
    return compile(source, sink, *quiet, settings);
  };
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    // A part of several voices gives each voice's events in turn, each
    // through the part's form.
    for (const PiecePart* voice : voices_of(piece.parts[i])) {
      const PiecePart& part = *voice;
      // The leading voice gets no map, since the tempos are its own; the map was filled from the
      // same source.
      const bool leads = i == 0 && part.voice == 1;
      events->set_part(static_cast<int>(i) + 1, part.source, leads ? nullptr : tempos.get(),
                       piece.parts[i].voices.empty() ? 0 : part.voice);
      // Made anew for each voice, because each starts again at tick 0.
      PartSection cut(section, *events, &place);
      const PartPlayed played = play_part(part, sources, cut.events(), &place, compile_turn);
      if (!played.readable) return unreadable(played, part);
    }
  }
  // Flushed before `failed` is asked, or an error in writing the last buffered text would go
  // unnoticed.
  out.flush();
  return out.failed() ? "can't write" : std::string();
}

}  // namespace nuvor
