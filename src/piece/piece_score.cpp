#include "piece/piece_score.hpp"

#include <memory>
#include <optional>
#include <vector>

#include "compile/compile.hpp"
#include "formats/midi/midi_writer.hpp"
#include "formats/musicxml/musicxml_writer.hpp"
#include "formats/musicxml/score_survey.hpp"
#include "piece/part_play.hpp"
#include "piece/score_voices.hpp"

namespace nuvor {

namespace {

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
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    const PiecePart& part = piece.parts[i];
    auto survey = std::make_unique<musicxml::ScoreSurvey>(timing.ticks_per_quarter, timing.scale,
                                                          part.transpose);
    PartSection surveyed(section, *survey, nullptr);
    const PartPlayed measured =
        play_part(part, sources, surveyed.events(), nullptr,
                  [&](ByteSource& source, const FormTurn*, EventSink& sink) {
                    return compile(source, sink, *quiet, compile_settings);
                  });
    if (!measured.readable) {
      return "can't read " + (measured.failed != nullptr ? measured.failed->source : part.source);
    }
    MusicXmlSettings settings;
    settings.whole_ticks = whole_ticks;
    settings.part_number = static_cast<int>(i) + 1;
    settings.whole_document = false;
    settings.transpose = part.transpose;
    settings.warning_label = "part " + std::to_string(i + 1) + ", " + part.name + ": ";
    settings.instrument = instrument_of(part);
    if (part.drums) settings.instrument.drums_played = survey->notes_played();
    if (survey->has_notes()) {
      settings.lowest = survey->lowest();
      settings.highest = survey->highest();
    }
    settings.tuplet_factor = survey->tuplet_factor();
    // The MIDI file takes its tempos from the first part: so does the score,
    // whose marks stand once above the system.
    settings.tempo_marks = i == 0;
    if (std::string problem = survey_voices(part, sources, section, compile_part, settings);
        !problem.empty()) {
      return problem;
    }
    instruments.push_back(settings.instrument);
    parts.push_back(std::move(settings));
  }

  if (!write_score_start(out, piece.name, instruments)) return "can't write";
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    const PiecePart& part = piece.parts[i];
    if (!part.voices.empty()) {
      std::string problem =
          write_voiced_part(part, sources, out, warnings, parts[i], section, compile_part);
      if (!problem.empty()) return problem;
      continue;
    }
    auto score = std::make_unique<MusicXmlWriter>(out, warnings, parts[i]);
    PartSection cut(section, *score, nullptr);
    const PartPlayed played = play_part(part, sources, cut.events(), nullptr,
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
