// The run of a piece file: its parts into one MIDI file put together first
// (docs/pieces.md), then each output written from it, or from the parts'
// sources again, by its format's writer for a piece; all replaced together,
// as for a single source.
#include "compile/command_line.hpp"
#include "events/piece_summary.hpp"
#include "outputs/format_registry.hpp"
#include "piece/piece_command.hpp"
#include "programs/nvs2mid_run.hpp"
#include "programs/nvs2mid_status.hpp"

namespace nuvor {

namespace {

PieceSection section_of(const SourcePlan& plan) {
  if (!plan.sinks.section) return {};
  return {plan.sinks.from_bar, plan.sinks.to_bar};
}

// What a piece can't be written as, said before anything is read: a
// format with no writer for a piece.
bool piece_outputs_make_sense(Nvs2midRun& run, const SourcePlan& plan) {
  for (const OutputRequest& request : plan.outputs) {
    if (format_info(request.format).for_piece == nullptr) {
      say(run.err,
          one_source_formats_in_words() + " goes with the source of one part, not " + request.name);
      return false;
    }
  }
  return true;
}

// Each output by its format's writer for a piece; false, having said why,
// when one fails.
bool write_piece_outputs(Nvs2midRun& run, const SourcePlan& plan, const Piece& piece,
                         const AssembledPiece& midi, OutputGroup& group,
                         std::vector<std::unique_ptr<SoundProcess>>& sounds,
                         std::vector<std::unique_ptr<Output>>& outputs) {
  for (std::size_t i = 0; i < plan.outputs.size(); ++i) {
    const OutputRequest& request = plan.outputs[i];
    outputs.push_back(std::make_unique<Output>());
    Output& output = *outputs.back();
    output.request = request;
    OutputFile& file = output.file;
    if (!file.open(group, request.name)) {
      say(run.err, "can't open " + request.name + " for output" + reason(file.error()));
      return false;
    }
    PieceWriterSetup setup{piece,
                           midi,
                           file,
                           run.err,
                           run.plan.whole_ticks,
                           {request.name, run.plan.force, run.sources, &group},
                           sounds[i].get(),
                           section_of(plan)};
    output.piece = format_info(request.format).for_piece(setup);
    std::string& problem = output.piece.problem;
    if (output.piece.says_all) {
      say(run.err, problem);
      return false;
    }
    if (!file.finish() && problem.empty()) problem = "can't write";
    if (!problem.empty()) {
      say(run.err, problem + " " + output.shown() + reason(file.error()));
      return false;
    }
  }
  if (!group.commit()) {
    say(run.err, "can't write " + group.failed_name() + reason(group.error()));
    return false;
  }
  return true;
}

// The "wrote" lines of a piece's outputs.
void tell_piece_written(Nvs2midRun& run, const Piece& piece, const PieceSummary& summary,
                        const std::vector<std::unique_ptr<Output>>& outputs) {
  const std::size_t parts = piece.parts.size();
  const std::string what = std::to_string(parts) + (parts == 1 ? " part, " : " parts, ") +
                           std::to_string(summary.bars()) +
                           (summary.bars() == 1 ? " bar, " : " bars, ") +
                           playing_time_text(summary.seconds());
  for (const auto& output : outputs) {
    const std::string& detail = output->piece.details;
    tell_written(run, *output, what + (detail.empty() ? "" : "; " + detail), output->piece.further);
  }
}

// A section that starts past the end of the first part (which sets the
// bars) is a mistake of the command line: nothing is written.
bool section_found(Nvs2midRun& run, const SourcePlan& plan, const PieceMidiOutcome& outcome) {
  if (outcome.section_reached) return true;
  const std::int64_t bars = outcome.bars_begun;
  say(run.err, plan.name + " has no bar " + std::to_string(plan.sinks.from_bar) + " (it has " +
                   std::to_string(bars) + (bars == 1 ? " bar" : " bars") +
                   "); nothing was written");
  return false;
}

}  // namespace

int run_piece(Nvs2midRun& run, const SourcePlan& plan) {
  int status = kOk;
  std::optional<Piece> piece = load_piece(plan.name, run.err, status, run.plan.parts_from);
  if (!piece) return status;
  for (const struct stat& input : piece_inputs(plan.name, *piece)) run.sources.push_back(input);
  if (!piece_outputs_make_sense(run, plan)) return kUsageError;
  struct stat piece_file {};
  ::stat(plan.name.c_str(), &piece_file);
  if (!outputs_apart(run, plan.outputs, piece_file)) return kUsageError;
  if (!outputs_allowed(run, plan.outputs)) return kFileError;
  // Each sound file's synthesiser, loaded before anything is written.
  std::vector<std::unique_ptr<SoundProcess>> sounds(plan.outputs.size());
  for (std::size_t i = 0; i < plan.outputs.size(); ++i) {
    if (!format_info(plan.outputs[i].format).synthesiser) continue;
    sounds[i] = prepare_audio(run);
    if (!sounds[i]) return kFileError;
  }

  PieceMidiSettings settings;
  settings.whole_ticks = run.plan.whole_ticks;
  settings.check_bars = plan.sinks.bar_check;
  settings.compiler_reports = true;
  settings.hints = &run.plan.hints;
  settings.section = section_of(plan);
  PieceSummary summary(run.plan.whole_ticks);  // of the first part, which sets the tempos
  settings.also_hears = [&summary](const PiecePart&, std::size_t index) {
    return index == 0 ? static_cast<EventSink*>(&summary) : nullptr;
  };
  AssembledPiece midi;
  if (const std::string problem = midi.assemble(*piece, run.err, settings); !problem.empty()) {
    say(run.err, problem);
    return kFileError;
  }
  if (!section_found(run, plan, midi.outcome())) return kUsageError;
  OutputGroup group;
  std::vector<std::unique_ptr<Output>> outputs;
  if (!write_piece_outputs(run, plan, *piece, midi, group, sounds, outputs)) return kFileError;

  if (midi.outcome().source_faulty) status = worse(status, kSourceFaulty);
  if (midi.outcome().bar_reports > 0) status = worse(status, kBarsDoNotFit);
  // Every output is in place: memory running out from here on loses only
  // lines about them, never the status they earned.
  try {
    tell_piece_written(run, *piece, summary, outputs);
  } catch (const std::bad_alloc&) {
  }
  run.err.flush();
  return status;
}

}  // namespace nuvor
