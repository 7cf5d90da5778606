#include "piece/piece_score.hpp"

#include <memory>
#include <optional>
#include <vector>

#include "compile/compile.hpp"
#include "formats/musicxml/musicxml_writer.hpp"
#include "piece/part_play.hpp"

namespace nuvor {

std::string write_piece_score(const Piece& piece, PartSources& sources, ByteSink& out,
                              TextWriter& warnings, std::int16_t whole_ticks,
                              const PieceSection& section) {
  std::vector<std::string> names;
  for (const PiecePart& part : piece.parts) names.push_back(part.name);
  if (!write_score_start(out, piece.name, names)) return "can't write";
  NullSink quiet_sink;
  auto quiet = std::make_unique<TextWriter>(quiet_sink);
  CompileSettings compile_settings;
  compile_settings.whole_ticks = whole_ticks;
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    const PiecePart& part = piece.parts[i];
    MusicXmlSettings settings;
    settings.whole_ticks = whole_ticks;
    settings.part_number = static_cast<int>(i) + 1;
    settings.whole_document = false;
    settings.transpose = part.transpose;
    settings.warning_label = "part " + std::to_string(i + 1) + ", " + part.name + ": ";
    auto score = std::make_unique<MusicXmlWriter>(out, warnings, settings);
    PartSection cut(section, *score, nullptr);
    const PartPlayed played =
        play_part(part, sources, cut.events(), nullptr,
                  [&](ByteSource& source, const FormTurn*, EventSink& sink) {
                    return compile(source, sink, *quiet, compile_settings);
                  });
    const bool written = score->finish();
    if (!played.readable) {
      return "can't read " + (played.failed != nullptr ? played.failed->source : part.source);
    }
    if (!written) return "can't write";
  }
  return write_score_end(out) ? std::string() : "can't write";
}

}  // namespace nuvor
