#include "piece/piece_page.hpp"

#include <memory>
#include <vector>

#include "compile/compile.hpp"
#include "core/compiler_diagnostics.hpp"
#include "core/fanout_sink.hpp"
#include "events/piece_extent.hpp"
#include "formats/page/page_reports.hpp"
#include "formats/page/page_writer.hpp"
#include "piece/part_play.hpp"
#include "piece/part_texts.hpp"
#include "piece/piece_roll.hpp"

namespace nuvor {

namespace {

// What the page shows of each part (each voice of a part of several, as a
// part of its own): its texts (one, or those its form reads), what the
// compile said of each, and where each turn of its form starts.
struct PartPage {
  PartTexts texts;
  std::vector<std::unique_ptr<PageReports>> reports;  // one a text
  std::vector<std::int64_t> turn_starts;
};

std::vector<PartPage> part_pages(const std::vector<const PiecePart*>& voices) {
  std::vector<PartPage> pages;
  for (const PiecePart* voice : voices) {
    const PiecePart& part = *voice;
    PartPage page;
    page.texts = part_texts(part);
    if (part.form.empty()) {
      page.reports.push_back(std::make_unique<PageReports>(part.source));
    }
    for (const FormTurn* first : page.texts.firsts) {
      page.reports.push_back(std::make_unique<PageReports>(first->source));
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

std::string unreadable(const PartPlayed& played, const PiecePart& part) {
  return "can't read " + (played.failed != nullptr ? played.failed->source : part.source);
}

// The roll of one part, through its form; each text's reports are those of
// its first compile, and each turn's start is kept for the text.
std::string draw_part(const PiecePart& part, std::size_t index, PartSources& sources,
                      PageWriter& page, PartPage& shown, const CompileSettings& settings,
                      const PieceSection& section) {
  NullSink quiet_sink;
  auto quiet = std::make_unique<TextWriter>(quiet_sink);  // said already with the MIDI file
  TurnStarts starts(part.form.size());
  const CompileTurn compile_turn = [&](ByteSource& source, const FormTurn* turn, EventSink& sink) {
    std::size_t text = 0;
    bool first = true;
    if (turn != nullptr) {
      const auto at = static_cast<std::size_t>(turn - part.form.data());
      starts.begin_turn(at);
      text = shown.texts.text_of_turn[at];
      first = shown.texts.firsts[text] == turn;
    }
    CompileSettings turn_settings = settings;
    std::unique_ptr<CompilerDiagnostics> said;
    if (first) {
      said = std::make_unique<CompilerDiagnostics>(*quiet,
                                                   turn != nullptr ? turn->source : part.source);
      said->listen(shown.reports[text].get());
      turn_settings.diagnostics = said.get();
    }
    return compile(source, sink, *quiet, turn_settings);
  };
  page.roll().begin_part(index, 0);
  FanoutSink heard{&page.roll(), &starts};
  PartSection cut(section, heard, settings.event_place);
  const PartPlayed played =
      play_part(part, sources, cut.events(), settings.event_place, compile_turn);
  page.roll().end_part();
  if (!played.readable) return unreadable(played, part);
  shown.turn_starts = starts.starts();
  return {};
}

// The text of a part that plays a form: its turns, then each text it reads.
std::string write_form_texts(const PiecePart& part, std::size_t index, PartSources& sources,
                             PageWriter& page, const PartPage& shown) {
  page.begin_part_text(index);
  std::vector<PageTurn> turns;
  for (std::size_t i = 0; i < part.form.size(); ++i) {
    turns.push_back({part.form[i].section, part.form[i].pass, shown.texts.times_of_turn[i],
                     shown.turn_starts[i], shown.texts.text_of_turn[i]});
  }
  page.write_turns(turns);
  for (std::size_t text = 0; text < shown.texts.firsts.size(); ++text) {
    const FormTurn& first = *shown.texts.firsts[text];
    ByteSource* source = sources.open(turn_source(part, first));
    if (source == nullptr) return "can't read " + first.source;
    page.write_form_text(text, shown.texts.headings[text], *source, shown.reports[text].get());
    if (!sources.close()) return "can't read " + first.source;
  }
  page.end_part_text();
  return {};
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
  const CompileTurn measure_turn = [&](ByteSource& source, const FormTurn*, EventSink& sink) {
    return compile(source, sink, *quiet, settings);
  };

  PieceExtent extent;
  for (std::size_t i = 0; i < voices.size(); ++i) {
    PieceExtent part(parts[i].transpose, parts[i].drums);
    PartSection cut(section, part, &place);
    const PartPlayed played = play_part(*voices[i], sources, cut.events(), &place, measure_turn);
    if (!played.readable) return unreadable(played, *voices[i]);
    extent.merge(part);
  }

  auto page = std::make_unique<PageWriter>(out, piece.name, whole_ticks, extent, &place,
                                           std::string_view(), parts);
  std::vector<PartPage> shown = part_pages(voices);
  for (std::size_t i = 0; i < voices.size(); ++i) {
    const std::string problem =
        draw_part(*voices[i], i, sources, *page, shown[i], settings, section);
    if (!problem.empty()) return problem;
  }
  bool written = page->finish_roll();
  if (page->cut_short()) warnings.write("page: the piece is longer than the piano roll shows\n");
  for (std::size_t i = 0; i < voices.size(); ++i) {
    const PiecePart& part = *voices[i];
    if (!part.form.empty()) {
      const std::string problem = write_form_texts(part, i, sources, *page, shown[i]);
      if (!problem.empty()) return problem;
      continue;
    }
    ByteSource* source = sources.open(part);
    if (source == nullptr) return "can't read " + part.source;
    page->write_part_text(i, *source, shown[i].reports.front().get());
    if (!sources.close()) return "can't read " + part.source;
  }
  written = page->finish_page() && written;
  return written ? std::string() : "can't write";
}

}  // namespace nuvor
