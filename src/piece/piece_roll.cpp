/*
 * Plays each voice of a piece once and draws all of them on one roll. write_piece_roll() first
 * sends a voice's events both to an extent and to a spool, then builds the roll writer from the
 * merged extent, and last replays the spools picture by picture. The lists from roll_parts() and
 * roll_voices() and the spools share one index, so entry i must mean the same voice in each.
 */
#include "piece/piece_roll.hpp"

#include <memory>

#include "compile/compile.hpp"
#include "core/fanout_sink.hpp"
#include "core/general_midi.hpp"
#include "events/event_spool.hpp"
#include "piece/part_play.hpp"
#include "piece/voice_merge.hpp"

namespace nuvor {

// Walks parts and voices in the same nesting as roll_voices(). Callers pair the two lists by
// index, so a change of order or a skipped voice must be made in both.
std::vector<RollPart> roll_parts(const Piece& piece) {
  std::vector<RollPart> parts;
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    for (const PiecePart* voice : voices_of(piece.parts[i])) {
      RollPart roll;
      roll.name = piece.parts[i].voices.empty()
                      ? voice->name
                      : voice->name + ", voice " + std::to_string(voice->voice);
      roll.instrument = voice->drums ? "drum kit" : std::string(general_midi_name(voice->program));
      roll.drums = voice->drums;
      roll.transpose = voice->transpose;
      // The colour follows the part, not the entry: a first part of two voices and a second of
      // none give the colours 0, 0, 1.
      roll.colour = static_cast<int>(i);
      roll.voice = voice->voice;
      parts.push_back(std::move(roll));
    }
  }
  return parts;
}

// Holds pointers rather than copies, so the piece must stay in place and unchanged while the list
// is used.
std::vector<const PiecePart*> roll_voices(const Piece& piece) {
  std::vector<const PiecePart*> voices;
  for (const PiecePart& part : piece.parts) {
    for (const PiecePart* voice : voices_of(part)) voices.push_back(voice);
  }
  return voices;
}

std::string write_piece_roll(const Piece& piece, PartSources& sources, RollPictures& pictures,
                             TextWriter& warnings, std::int16_t whole_ticks,
                             const PieceSection& section) {
  const std::vector<RollPart> parts = roll_parts(piece);
  const std::vector<const PiecePart*> voices = roll_voices(piece);
  NullSink quiet_sink;
  auto quiet = std::make_unique<TextWriter>(quiet_sink);  // the MIDI file's compile reports
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;

  const CompileTurn compile_turn = [&](ByteSource& source, const FormTurn*, EventSink& sink) {
    return compile(source, sink, *quiet, settings);
  };
  const auto unreadable = [&](const PartPlayed& played, const PiecePart& part) {
    return "can't read " + (played.failed != nullptr ? played.failed->source : part.source);
  };
  // Each part is played once, through its form: its events wait in a spool
  // of their own while the parts are measured, then each picture takes its
  // share of every part's events in turn.
  PieceExtent extent;
  std::vector<std::unique_ptr<EventSpool>> spools;
  for (std::size_t i = 0; i < voices.size(); ++i) {
    PieceExtent part(parts[i].transpose, parts[i].drums);
    spools.push_back(std::make_unique<EventSpool>());
    FanoutSink both{&part, spools.back().get()};
    // The section stands in front of the fanout, so the extent and the spool see the same bars.
    PartSection cut(section, both, nullptr);
    const PartPlayed played = play_part(*voices[i], sources, cut.events(), nullptr, compile_turn);
    if (!played.readable) return unreadable(played, *voices[i]);
    extent.merge(part);
  }

  auto roll = std::make_unique<PianoRollWriter>(pictures, whole_ticks, extent, parts);
  for (int picture = 0; picture < roll->layout().pictures(); ++picture) {
    for (std::size_t i = 0; i < voices.size(); ++i) {
      roll->begin_part(i, picture);
      // The replay stops once the roll says the part is done for this picture. The spool keeps its
      // place between pictures, which is why the picture loop is the outer one and goes forward.
      const bool read = spools[i]->replay_while(*roll, [&] { return roll->part_goes_on(); });
      roll->end_part();
      if (!read) return "can't write";
    }
  }
  const bool written = roll->finish();
  // A roll cut short is only a warning; the result still depends on finish() alone.
  if (roll->cut_short()) warnings.write("piano roll: the piece is longer than the picture shows\n");
  return written ? std::string() : "can't write";
}

}  // namespace nuvor
