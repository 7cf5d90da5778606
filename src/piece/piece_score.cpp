/*
 * Writes a MusicXML score in two passes over the parts. The first surveys each part into its
 * settings and, where repeats may be written, measures the turns of its form. The shapes of all
 * parts then decide which repeats get signs, and the second pass compiles each part again into the
 * score between write_score_start() and write_score_end(). Settings and shapes are kept in the
 * order of the parts, and an empty list of written turns means that the form is written out as it
 * plays.
 */
#include "piece/piece_score.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "compile/compile.hpp"
#include "formats/midi/midi_writer.hpp"
#include "formats/musicxml/musicxml_writer.hpp"
#include "formats/musicxml/score_survey.hpp"
#include "piece/part_play.hpp"
#include "piece/score_repeats.hpp"
#include "piece/score_turns.hpp"
#include "piece/score_voices.hpp"

namespace nuvor {

namespace {

// Leaves out the drums played, which only the survey of the part's notes can tell; the caller adds
// them.
musicxml::PartInstrument instrument_of(const PiecePart& part) {
  musicxml::PartInstrument instrument;
  instrument.name = part.name;
  instrument.program = part.program;
  instrument.channel = part.channel;
  instrument.volume = part.volume;
  instrument.pan = part.pan;
  instrument.drums = part.drums;
  return instrument;
}

musicxml::LeftBarLine left_of(const WrittenTurn& turn) {
  return {turn.forward_repeat, turn.ending};
}

// The last value turns the kind of ending close into a yes or no: true only for kDiscontinue.
musicxml::RightBarLine right_of(const WrittenTurn& turn) {
  return {turn.backward_repeat, turn.times, turn.ending_closed,
          turn.close == EndingClose::kDiscontinue};
}

// The turns the score writes, with their signs: empty when it writes the
// form out as it plays.
std::vector<WrittenTurn> score_form(const Piece& piece,
                                    const std::vector<std::vector<TurnShape>>& shapes) {
  // The first part's form can stand for every part's because this is called only after
  // forms_agree() has held.
  const std::vector<FormTurn>& form = piece.parts.front().form;
  for (const std::vector<TurnShape>& part : shapes) {
    // Shapes are compared turn by turn, so a part with more or fewer measured turns than the form
    // has rules out signs for the whole piece.
    if (part.size() != form.size()) return {};
  }
  const std::vector<FormRepeat> repeats = find_repeats(form);
  const std::vector<bool> written = choose_repeats(repeats, shapes);
  // One chosen repeat is enough to write the form with signs; with none chosen, the empty result
  // makes the caller write every turn out.
  for (const bool with_signs : written) {
    if (with_signs) return written_turns(form.size(), repeats, written);
  }
  return {};
}

}  // namespace

std::string write_piece_score(const Piece& piece, PartSources& sources, ByteSink& out,
                              TextWriter& warnings, std::int16_t whole_ticks,
                              const PieceSection& section) {
  NullSink quiet_sink;
  auto quiet = std::make_unique<TextWriter>(quiet_sink);
  CompileSettings compile_settings;
  compile_settings.whole_ticks = whole_ticks;
  const MidiTiming timing = midi_timing(whole_ticks);
  const CompileTurn compile_part = [&](ByteSource& source, const FormTurn*, EventSink& sink) {
    return compile(source, sink, *quiet, compile_settings);
  };

  // A first pass over every part: its range, drums and tuplets, which the
  // part list and the first bar need.
  std::vector<musicxml::PartInstrument> instruments;
  std::vector<MusicXmlSettings> parts;
  // Each turn of the form measured, where repeats may be written once.
  // A staff of several voices is written out: each voice's bars are
  // joined whole, so signs would stand once a voice.
  const bool any_voices = std::any_of(piece.parts.begin(), piece.parts.end(),
                                      [](const PiecePart& part) { return !part.voices.empty(); });
  // Signs stand for whole turns and for all parts at once, so a section, which may begin or end
  // inside a turn, or forms that differ between parts rule them out.
  const bool repeats_possible = section.whole() && forms_agree(piece) && !any_voices;
  std::vector<std::vector<TurnShape>> shapes;
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    const PiecePart& part = piece.parts[i];
    auto survey = std::make_unique<musicxml::ScoreSurvey>(timing.ticks_per_quarter, timing.scale,
                                                          part.transpose);
    // The survey hears only the section's bars, so the range and tuplets are those of the bars
    // written later.
    PartSection surveyed(section, *survey, nullptr);
    ScoreTurns turns(surveyed.events(), whole_ticks, part.transpose);
    // With repeats possible, the events go to the turn measurer, which was given the survey's sink
    // to work in front of; otherwise they go straight to the survey.
    EventSink& measuring = repeats_possible ? turns : surveyed.events();
    const PartPlayed measured =
        play_part(part, sources, measuring, nullptr,
                  [&](ByteSource& source, const FormTurn*, EventSink& sink) {
                    // Comes before the compile, so that the events that follow count towards the
                    // new turn.
                    turns.begin_turn();
                    return compile(source, sink, *quiet, compile_settings);
                  });
    // Must come before turns() is read, as it ends the measuring of the last turn.
    turns.finish();
    if (repeats_possible) shapes.push_back(turns.turns());
    // Found in the first pass, an unreadable source ends the work before anything has gone to
    // `out`.
    if (!measured.readable) {
      return "can't read " + (measured.failed != nullptr ? measured.failed->source : part.source);
    }
    MusicXmlSettings settings;
    settings.whole_ticks = whole_ticks;
    settings.part_number = static_cast<int>(i) + 1;
    // The start and end of the document are written once around all parts, so each part's writer
    // must leave them out.
    settings.whole_document = false;
    settings.transpose = part.transpose;
    settings.warning_label = "part " + std::to_string(i + 1) + ", " + part.name + ": ";
    settings.instrument = instrument_of(part);
    if (part.drums) settings.instrument.drums_played = survey->notes_played();
    // A part without notes has no range, so lowest and highest keep their defaults.
    if (survey->has_notes()) {
      settings.lowest = survey->lowest();
      settings.highest = survey->highest();
    }
    settings.tuplet_factor = survey->tuplet_factor();
    // The MIDI file takes its tempos from the first part: so does the score,
    // whose marks stand once above the system.
    settings.tempo_marks = i == 0;
    // Stands before the instrument is copied below, so that whatever it puts into the settings
    // reaches the part list as well as the part's own writer.
    if (std::string problem = survey_voices(part, sources, section, compile_part, settings);
        !problem.empty()) {
      return problem;
    }
    instruments.push_back(settings.instrument);
    parts.push_back(std::move(settings));
  }

  const std::vector<WrittenTurn> written =
      repeats_possible ? score_form(piece, shapes) : std::vector<WrittenTurn>{};
  // The part list names every instrument, which is why the first loop must have ended before this.
  if (!write_score_start(out, piece.name, instruments)) return "can't write";
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    if (!piece.parts[i].voices.empty()) {
      std::string problem = write_voiced_part(piece.parts[i], sources, out, warnings, parts[i],
                                              section, compile_part);
      if (!problem.empty()) return problem;
      continue;
    }
    // With signs, this copy's form holds the turns as written, which may be fewer than those
    // played. It must live as long as the playing below, whose turn pointers point into it.
    const PiecePart part =
        written.empty() ? piece.parts[i] : part_as_written(piece.parts[i], written);
    auto score = std::make_unique<MusicXmlWriter>(out, warnings, parts[i]);
    PartSection cut(section, *score, nullptr);
    const PartPlayed played = play_part(
        part, sources, cut.events(), nullptr,
        [&](ByteSource& source, const FormTurn* turn, EventSink& sink) {
          // The turn's distance from the start of this copy's form is its index in `written`: the
          // third turn gives 2. That holds only while play_part() is given this same `part`.
          const WrittenTurn* marks =
              written.empty() || turn == nullptr ? nullptr : &written[turn - part.form.data()];
          // The left bar line is set before the compile because it belongs to the bar still to
          // come, the right one after it because it belongs to the bar the turn ended with.
          if (marks != nullptr) score->open_next_bar_with(left_of(*marks));
          const bool accepted = compile(source, sink, *quiet, compile_settings);
          if (marks != nullptr) score->close_bar_with(right_of(*marks));
          return accepted;
        });
    // From here to the end of the loop body this name hides the list of written turns. The writer
    // is finished before either failure is looked at, and an unreadable source is reported ahead
    // of a failed write.
    const bool written = score->finish();
    if (!played.readable) {
      return "can't read " + (played.failed != nullptr ? played.failed->source : part.source);
    }
    if (!written) return "can't write";
  }
  return write_score_end(out) ? std::string() : "can't write";
}

}  // namespace nuvor
