#include "piece/piece_roll.hpp"

#include <memory>

#include "compile/compile.hpp"
#include "core/general_midi.hpp"
#include "piece/part_play.hpp"

namespace nuvor {

std::vector<RollPart> roll_parts(const Piece& piece) {
  std::vector<RollPart> parts;
  for (const PiecePart& part : piece.parts) {
    RollPart roll;
    roll.name = part.name;
    roll.instrument = part.drums ? "drum kit" : std::string(general_midi_name(part.program));
    roll.drums = part.drums;
    roll.transpose = part.transpose;
    parts.push_back(std::move(roll));
  }
  return parts;
}

std::string write_piece_roll(const Piece& piece, PartSources& sources, RollPictures& pictures,
                             TextWriter& warnings, std::int16_t whole_ticks,
                             const PieceSection& section) {
  const std::vector<RollPart> parts = roll_parts(piece);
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
  PieceExtent extent;
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    PieceExtent part(parts[i].transpose, parts[i].drums);
    PartSection cut(section, part, nullptr);
    const PartPlayed played =
        play_part(piece.parts[i], sources, cut.events(), nullptr, compile_turn);
    if (!played.readable) return unreadable(played, piece.parts[i]);
    extent.merge(part);
  }

  auto roll = std::make_unique<PianoRollWriter>(pictures, whole_ticks, extent, parts);
  for (int picture = 0; picture < roll->layout().pictures(); ++picture) {
    for (std::size_t i = 0; i < piece.parts.size(); ++i) {
      roll->begin_part(i, picture);
      PartSection cut(section, *roll, nullptr);
      const PartPlayed played =
          play_part(piece.parts[i], sources, cut.events(), nullptr, compile_turn);
      roll->end_part();
      if (!played.readable) return unreadable(played, piece.parts[i]);
    }
  }
  const bool written = roll->finish();
  if (roll->cut_short()) warnings.write("piano roll: the piece is longer than the picture shows\n");
  return written ? std::string() : "can't write";
}

}  // namespace nuvor
