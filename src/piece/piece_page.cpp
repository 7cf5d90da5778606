#include "piece/piece_page.hpp"

#include <memory>
#include <vector>

#include "compile/compile.hpp"
#include "core/compiler_diagnostics.hpp"
#include "events/piece_extent.hpp"
#include "formats/page/page_reports.hpp"
#include "formats/page/page_writer.hpp"
#include "piece/piece_roll.hpp"

namespace nuvor {

namespace {

// Each part's reports (each voice's of a part of several), gathered while
// the roll is drawn, for its text.
std::vector<std::unique_ptr<PageReports>> reports_of(const std::vector<const PiecePart*>& voices) {
  std::vector<std::unique_ptr<PageReports>> reports;
  for (const PiecePart* voice : voices) {
    reports.push_back(std::make_unique<PageReports>(voice->source));
  }
  return reports;
}

}  // namespace

std::string write_piece_page(const Piece& piece, PartSources& sources, TextWriter& out,
                             TextWriter& warnings, std::int16_t whole_ticks,
                             const PieceSection& section) {
  // A part of several voices shows each voice's text, as a part of its own.
  const std::vector<RollPart> parts = roll_parts(piece);
  const std::vector<const PiecePart*> voices = roll_voices(piece);
  NullSink quiet_sink;
  auto quiet = std::make_unique<TextWriter>(quiet_sink);  // said already with the MIDI file
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  EventPlace place;
  settings.event_place = &place;

  PieceExtent extent;
  for (std::size_t i = 0; i < voices.size(); ++i) {
    ByteSource* source = sources.open(*voices[i]);
    if (source == nullptr) return "can't read " + voices[i]->source;
    PieceExtent part(parts[i].transpose, parts[i].drums);
    PartSection cut(section, part, &place);
    compile(*source, cut.events(), *quiet, settings);
    if (!sources.close()) return "can't read " + voices[i]->source;
    extent.merge(part);
  }

  auto page = std::make_unique<PageWriter>(out, piece.name, whole_ticks, extent, &place,
                                           std::string_view(), parts);
  auto reports = reports_of(voices);
  for (std::size_t i = 0; i < voices.size(); ++i) {
    ByteSource* source = sources.open(*voices[i]);
    if (source == nullptr) return "can't read " + voices[i]->source;
    CompilerDiagnostics said(*quiet, voices[i]->source);
    said.listen(reports[i].get());
    settings.diagnostics = &said;
    page->roll().begin_part(i, 0);
    PartSection cut(section, page->roll(), &place);
    compile(*source, cut.events(), *quiet, settings);
    page->roll().end_part();
    settings.diagnostics = nullptr;
    if (!sources.close()) return "can't read " + voices[i]->source;
  }
  bool written = page->finish_roll();
  if (page->cut_short()) warnings.write("page: the piece is longer than the piano roll shows\n");
  for (std::size_t i = 0; i < voices.size(); ++i) {
    ByteSource* source = sources.open(*voices[i]);
    if (source == nullptr) return "can't read " + voices[i]->source;
    page->write_part_text(i, *source, reports[i].get());
    if (!sources.close()) return "can't read " + voices[i]->source;
  }
  written = page->finish_page() && written;
  return written ? std::string() : "can't write";
}

}  // namespace nuvor
