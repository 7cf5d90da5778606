#include "programs/nvs2mid_run.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/general_midi.hpp"
#include "events/piece_summary.hpp"
#include "formats/midi/midi_writer.hpp"
#include "formats/roll/roll_picture_names.hpp"
#include "io/file_identity.hpp"
#include "io/printable_text.hpp"
#include "live/watch_session.hpp"
#include "programs/nvs2mid_status.hpp"

namespace nuvor {

// Names in a message come from outside: a control byte in one is shown as
// \xNN, never sent to the terminal.
void say(TextWriter& err, std::string_view text) {
  err.write("nvs2mid: ");
  err.write(printable(text));
  err.put('\n');
  err.flush();
}

std::string reason(int error) {
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

std::unique_ptr<SoundProcess> prepare_audio(const Nvs2midRun& run, bool tell) {
  const AudioOptions& asked = run.plan.audio;
  AudioChoices choices;
  if (!asked.soundfont.empty()) choices.soundfont = asked.soundfont.c_str();
  choices.soundfont_from_env = std::getenv("NUVOR_SOUNDFONT");
  choices.rate = asked.rate.value_or(choices.rate);
  choices.gain = asked.gain.value_or(choices.gain);
  std::string problem;
  if (!asked.instrument.empty()) {
    const std::optional<int> program = instrument_program(asked.instrument);
    if (program) {
      choices.program = *program;
    } else {
      problem = "unknown instrument " + asked.instrument +
                ": give a General MIDI program 1 to 128 or its name, such as flute or "
                "\"acoustic grand piano\"";
    }
  }
  std::unique_ptr<SoundProcess> audio;
  if (problem.empty()) {
    audio =
        SoundProcess::start(choices, midi_timing(run.plan.whole_ticks).ticks_per_quarter, problem);
  }
  if (!audio && tell) say(run.err, problem);
  return audio;
}

bool outputs_apart(Nvs2midRun& run, const std::vector<OutputRequest>& requests,
                   const struct stat& source) {
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string& name = requests[i].name;
    if (name == kStandardStream) continue;
    bool is_source = names_file(name, source);
    for (const struct stat& other : run.sources) is_source = is_source || names_file(name, other);
    if (is_source) {
      say(run.err, "won't overwrite the source " + name);
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (same_output(requests[j].name, name)) {
        say(run.err, "-o " + requests[j].name + " and -o " + name + " are one file");
        return false;
      }
    }
    // A long roll goes on in numbered pictures beside it: no other output
    // may stand where one of them would go.
    for (const OutputRequest& roll : requests) {
      if (roll.format != OutputFormat::kPianoRoll || roll.name == kStandardStream) continue;
      if (const int number = roll_picture_number(roll.name, name); number > 0) {
        say(run.err, "-o " + name + " stands where picture " + std::to_string(number) +
                         " of the piano roll " + roll.name + " would go; choose another name");
        return false;
      }
    }
  }
  return true;
}

bool outputs_allowed(Nvs2midRun& run, const std::vector<OutputRequest>& requests) {
  for (const OutputRequest& request : requests) {
    for (const std::string& done : run.written) {
      if (done == request.name) {
        say(run.err, "won't overwrite " + request.name + ", written from another source just now");
        return false;
      }
    }
    const std::string refusal =
        output_refusal(request.name, format_info(request.format).mark, run.plan.force, run.sources);
    if (!refusal.empty()) {
      say(run.err, refusal);
      return false;
    }
  }
  return true;
}

void tell_written(Nvs2midRun& run, const Output& output, const std::string& what,
                  const std::vector<WrittenFile>& further) {
  if (!output.file.is_standard_output()) run.written.push_back(output.request.name);
  if (!run.plan.quiet) {
    run.err.write("wrote " + output.shown() + " (" + file_size_text(output.file.bytes()) + ", " +
                  what + ")\n");
  }
  // A long piano roll goes on in numbered pictures beside the first.
  for (const WrittenFile& file : further) {
    run.written.push_back(file.name);
    if (!run.plan.quiet) {
      run.err.write("wrote " + file.name + " (" + file_size_text(file.bytes) +
                    ", the piano roll continued)\n");
    }
  }
}

namespace {

// --watch: run until stopped, writing the outputs on every save of the
// source. (--live is the program nvs2mid-live.)
int follow_saves(Nvs2midRun& run) {
  const SourcePlan& source = run.plan.sources.front();
  return run_watch_session(
      source.name,
      [&] {
        // Each save is a run of its own: its outputs may replace the last.
        run.written.clear();
        run.sources.clear();
        struct stat info;
        if (::stat(source.name.c_str(), &info) == 0) run.sources.push_back(info);
        return source.piece ? run_piece(run, source) : run_source(run, source);
      },
      run.err);
}

}  // namespace

int run_nvs2mid_plan(const Nvs2midPlan& plan, TextWriter& err) {
  Nvs2midRun run{plan, err, {}, {}};
  if (plan.watch && plan.sources.size() == 1) return follow_saves(run);
  for (const SourcePlan& source : plan.sources) {
    struct stat info;
    if (source.name != kStandardStream && ::stat(source.name.c_str(), &info) == 0) {
      run.sources.push_back(info);
    }
  }
  if (!plan.skipped.empty()) {
    std::string names;
    for (const std::string& name : plan.skipped) names += (names.empty() ? "" : ", ") + name;
    say(err, "skipped " + names + ": neither a source (.NVS) nor a piece file (.piece)");
  }
  // Status 2 says that nothing was written: a source refused for its
  // command line after others were written counts as one not replaced.
  int status = kOk;
  bool refused = false;
  for (const SourcePlan& source : plan.sources) {
    const int one = source.piece ? run_piece(run, source) : run_source(run, source);
    if (one == kUsageError) {
      refused = true;
    } else {
      status = worse(status, one);
    }
  }
  if (refused) status = run.written.empty() ? kUsageError : worse(status, kFileError);
  return status;
}

}  // namespace nuvor
