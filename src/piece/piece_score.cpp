#include "piece/piece_score.hpp"

#include <memory>
#include <vector>

#include "compile/compile.hpp"
#include "formats/musicxml/musicxml_writer.hpp"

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
    ByteSource* source = sources.open(part);
    if (source == nullptr) return "can't read " + part.source;
    MusicXmlSettings settings;
    settings.whole_ticks = whole_ticks;
    settings.part_number = static_cast<int>(i) + 1;
    settings.whole_document = false;
    settings.transpose = part.transpose;
    settings.warning_label = "part " + std::to_string(i + 1) + ", " + part.name + ": ";
    auto score = std::make_unique<MusicXmlWriter>(out, warnings, settings);
    PartSection cut(section, *score, nullptr);
    compile(*source, cut.events(), *quiet, compile_settings);
    const bool written = score->finish();
    if (!sources.close()) return "can't read " + part.source;
    if (!written) return "can't write";
  }
  return write_score_end(out) ? std::string() : "can't write";
}

}  // namespace nuvor
