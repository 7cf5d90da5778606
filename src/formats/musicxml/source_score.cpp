/*
 * Turns a finished survey and a filled spool into a score: write() copies the survey's results
 * into the settings, then replays the spool into a writer built from them. It must therefore run
 * after the last event has gone through events(). The replay and the writer share place_, through
 * which warnings find their source position.
 */
#include "formats/musicxml/source_score.hpp"

#include <memory>

#include "formats/midi/midi_writer.hpp"
#include "formats/musicxml/musicxml_writer.hpp"

namespace nuvor {

namespace {

musicxml::ScoreSurvey survey_for(std::int16_t whole_ticks) {
  const MidiTiming timing = midi_timing(whole_ticks);
  return musicxml::ScoreSurvey(timing.ticks_per_quarter, timing.scale);
}

}  // namespace

std::string score_title_for_file(std::string_view file_name) {
  if (file_name == "-" || file_name == "<stdin>") return {};
  const std::size_t slash = file_name.rfind('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const std::size_t dot = file_name.rfind('.');
  // A leading dot is kept, so ".nvs" stays whole instead of becoming empty; "a.b.nvs" loses only
  // its last extension and gives "a.b".
  if (dot != std::string_view::npos && dot > 0) file_name = file_name.substr(0, dot);
  return std::string(file_name);
}

SourceScore::SourceScore(std::int16_t whole_ticks, std::string file_title, std::string warning_file,
                         const EventPlace* places)
    : whole_ticks_(whole_ticks),
      file_title_(std::move(file_title)),
      warning_file_(std::move(warning_file)),
      survey_(survey_for(whole_ticks)),
      spool_(places) {}

std::string SourceScore::write(ByteSink& out, TextWriter& warnings) {
  MusicXmlSettings settings;
  settings.whole_ticks = whole_ticks_;
  if (survey_.has_notes()) {
    settings.lowest = survey_.lowest();
    settings.highest = survey_.highest();
  }
  settings.tuplet_factor = survey_.tuplet_factor();
  settings.instrument.name = "Piano";
  settings.title = survey_.title().empty() ? file_title_ : survey_.title();
  settings.warning_file = warning_file_;
  settings.warning_places = &place_;
  auto score = std::make_unique<MusicXmlWriter>(out, warnings, settings);
  const bool replayed = spool_.replay(*score, &place_);
  // The document is ended even when the replay failed; that failure is then reported ahead of a
  // failed write.
  const bool written = score->finish();
  if (!replayed) return "can't keep the piece in a temporary file for";
  return written ? std::string() : "can't write";
}

}  // namespace nuvor
