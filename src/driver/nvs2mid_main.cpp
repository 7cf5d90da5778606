// nvs2mid: compiles sources into MIDI files and, on request, piano rolls and
// a bar check. This file only handles the command line, the files, the
// environment and the exit status; the writers live in the core.
//
// Each source is compiled twice: the first pass measures (the MIDI track's
// length, which the file header must give first, and the piano roll's
// extent), the second writes. Both passes see the same bytes, so they agree;
// memory stays the same whatever the length of the piece.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.hpp"
#include "driver/compile.hpp"
#include "driver/format_writers.hpp"
#include "driver/nvs2mid_options.hpp"
#include "driver/output_file.hpp"
#include "driver/source_file.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "output/bar_check.hpp"
#include "output/compiler_diagnostics.hpp"
#include "output/fanout_sink.hpp"
#include "output/midi_writer.hpp"
#include "output/piece_summary.hpp"

namespace {

// The exit statuses, from the least to the most serious; with several
// sources the most serious one met is the program's.
enum Status : int {
  kOk = 0,
  kBarsDoNotFit = 4,  // --check found a bar that does not fit its time signature
  kSourceFaulty = 3,  // a syntax error: the outputs hold only part of the piece
  kFileError = 1,     // a file could not be read or written, or was not replaced
  kUsageError = 2,    // the command line (or DEV) is wrong; nothing was written
};

int severity(int status) {
  switch (status) {
    case kOk:
      return 0;
    case kBarsDoNotFit:
      return 1;
    case kSourceFaulty:
      return 2;
    case kFileError:
      return 3;
    default:
      return 4;
  }
}

int worse(int a, int b) {
  return severity(a) >= severity(b) ? a : b;
}

constexpr std::string_view kUsageText =
    "Usage: nvs2mid [options] SOURCE...\n"
    "Compiles each SOURCE (\".NVS\" is appended when its file name has no '.') into a\n"
    "MIDI file next to it: the source's name cut at its last '.', followed by \".mid\".\n"
    "\"-\" as SOURCE reads standard input (then -o is needed).\n"
    "  -o FILE        write FILE instead, in the format its extension names\n"
    "                 (.mid, .midi: MIDI file; .svg: piano roll); may be given several\n"
    "                 times, with a single SOURCE; \"-o -\" writes standard output\n"
    "  --format NAME  the format of \"-o -\" (midi, svg)\n"
    "  --force        replace existing files that nvs2mid did not write\n"
    "  --check        report every bar whose ticks differ from the last time signature\n"
    "  -q, --quiet    don't name each file written\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "A file that exists is replaced only when it holds what nvs2mid writes in its\n"
    "format (or with --force); a source is never replaced.\n"
    "DEV sets the ticks per whole note as for nuvor (192 when unset).\n"
    "Exit status:\n"
    "  0  every output was written\n"
    "  1  a file could not be read or written, or an existing file was not replaced\n"
    "  2  the command line (or DEV) is wrong; nothing was written\n"
    "  3  a source has a syntax error; its outputs hold only the music before it\n"
    "  4  with --check: a bar does not fit its time signature\n";
constexpr std::string_view kVersionText = "nvs2mid (NUVOR) 0.9\n";

struct Run {
  const nuvor::Nvs2midOptions& options;
  std::int16_t whole_ticks;
  std::vector<struct stat> sources;  // every source that exists, never to be replaced
  std::vector<std::string> written;  // outputs of the sources before, not to be replaced
  nuvor::TextWriter& err;
};

void say(nuvor::TextWriter& err, std::string_view text) {
  err.write("nvs2mid: ");
  err.write(text);
  err.put('\n');
  err.flush();
}

struct Output {
  nuvor::OutputRequest request;
  nuvor::OutputFile file;
  std::unique_ptr<nuvor::FormatWriter> writer;
};

// The outputs of one source: those asked for, or the MIDI file next to it.
std::vector<nuvor::OutputRequest> outputs_for(const Run& run, const std::string& source) {
  if (!run.options.outputs.empty()) return run.options.outputs;
  return {{nuvor::nvs2mid_output_name(source, ".mid"), nuvor::OutputFormat::kMidi}};
}

// Whether every output may be written; says why not when one may not.
bool outputs_allowed(Run& run, const std::vector<nuvor::OutputRequest>& requests) {
  for (const nuvor::OutputRequest& request : requests) {
    for (const std::string& done : run.written) {
      if (done == request.name) {
        say(run.err, "won't overwrite " + request.name + ", written from another source just now");
        return false;
      }
    }
    const std::string refusal = nuvor::output_refusal(
        request.name, nuvor::format_info(request.format), run.options.force, run.sources);
    if (!refusal.empty()) {
      say(run.err, refusal);
      return false;
    }
  }
  return true;
}

// First pass: what the writers must know before they start.
bool measure(nuvor::SourceFile& source, const nuvor::CompileSettings& settings,
             nuvor::PieceMeasure& measure, nuvor::PieceSummary& summary) {
  nuvor::NullSink null_sink;
  auto quiet = std::make_unique<nuvor::TextWriter>(null_sink);
  nuvor::FdSource bytes(source.fd());
  auto midi = std::make_unique<nuvor::MidiTrackWriter>(null_sink, *quiet, measure.whole_ticks);
  nuvor::FanoutSink all{midi.get(), &measure.extent, &summary};
  nuvor::compile(bytes, all, *quiet, settings);
  midi->finish();
  measure.midi_track_bytes = midi->track_bytes();
  return !bytes.failed();
}

// The last line about a source with syntax errors: where the compile stopped
// (or that it went on past them) and what the outputs hold.
std::string faulty_source_note(bool accepted, const std::string& written, std::size_t count) {
  if (!accepted) {
    std::string note = "the compile stopped here";
    if (count > 0)
      note += "; " + written + (count == 1 ? " holds" : " hold") + " only the music before it";
    return note;
  }
  std::string note = "the compile went on after a syntax error";
  if (count > 0)
    note += "; " + written + " leave" + (count == 1 ? "s" : "") + " out what it skipped";
  return note;
}

int convert(Run& run, const std::string& argument) {
  const std::string name = nuvor::nvs2mid_source_name(argument);
  nuvor::SourceFile source;
  if (const std::string problem = source.open(name); !problem.empty()) {
    say(run.err, problem);
    return kFileError;
  }
  const std::vector<nuvor::OutputRequest> requests = outputs_for(run, name);
  if (!outputs_allowed(run, requests)) return kFileError;
  std::vector<std::unique_ptr<Output>> outputs;
  for (const nuvor::OutputRequest& request : requests) {
    outputs.push_back(std::make_unique<Output>());
    outputs.back()->request = request;
  }

  nuvor::CompileSettings settings;
  settings.whole_ticks = run.whole_ticks;
  auto measured = std::make_unique<nuvor::PieceMeasure>();
  measured->whole_ticks = run.whole_ticks;
  nuvor::PieceSummary summary(run.whole_ticks);
  if (!measure(source, settings, *measured, summary) || !source.rewind()) {
    say(run.err, "can't read " + source.display_name());
    return kFileError;
  }
  if (measured->midi_track_bytes > 0xFFFFFFFFu) {
    say(run.err, source.display_name() + ": the piece is too long for one MIDI track");
    return kFileError;
  }

  // Second pass: write.
  nuvor::FanoutSink all{};
  for (auto& each : outputs) {
    Output& output = *each;
    if (!output.file.open(output.request.name)) {
      say(run.err, "can't open " + output.request.name + " for output");
      return kFileError;
    }
    output.writer =
        nuvor::make_format_writer(output.request.format, output.file, *measured, run.err);
    all.add(&output.writer->events());
  }
  std::unique_ptr<nuvor::BarCheck> check;
  if (run.options.check) {
    check =
        std::make_unique<nuvor::BarCheck>(run.err, run.whole_ticks, source.display_name() + ": ");
    all.add(check.get());
  }
  nuvor::CompilerDiagnostics diagnostics(run.err, source.display_name());
  settings.diagnostics = &diagnostics;
  nuvor::FdSource bytes(source.fd());
  const bool accepted = nuvor::compile(bytes, all, run.err, settings);

  int status = kOk;
  std::string written_names;
  std::size_t written_count = 0;
  for (auto& each : outputs) {
    Output& output = *each;
    std::string problem = output.writer->finish();
    if (!output.file.close() && problem.empty()) problem = "can't write";
    const std::string shown =
        output.file.is_standard_output() ? "standard output" : output.request.name;
    if (!problem.empty()) {
      say(run.err, problem + " " + shown);
      status = kFileError;
      continue;
    }
    if (!output.file.is_standard_output()) run.written.push_back(output.request.name);
    written_names += (written_names.empty() ? "" : ", ") + shown;
    ++written_count;
    if (!run.options.quiet) {
      run.err.write("wrote " + shown + " (" + nuvor::file_size_text(output.file.bytes()) + ", " +
                    std::to_string(summary.bars()) + (summary.bars() == 1 ? " bar, " : " bars, ") +
                    nuvor::playing_time_text(summary.seconds()) + ")\n");
    }
  }
  if (bytes.failed()) {
    say(run.err, "can't read " + source.display_name());
    return kFileError;
  }
  if (!accepted || diagnostics.syntax_errors() > 0) {
    diagnostics.error(diagnostics.last_error_line(),
                      faulty_source_note(accepted, written_names, written_count));
    status = worse(status, kSourceFaulty);
  }
  if (check && check->reported() > 0) status = worse(status, kBarsDoNotFit);
  run.err.flush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  nuvor::FdSink stdout_sink(STDOUT_FILENO);
  nuvor::FdSink stderr_sink(STDERR_FILENO);
  nuvor::TextWriter out(stdout_sink);
  nuvor::TextWriter err(stderr_sink);

  nuvor::Nvs2midOptions options;
  const std::string problem = nuvor::parse_nvs2mid_options(argc, argv, options);
  if (!problem.empty()) {
    say(err, problem);
    err.write("Try 'nvs2mid --help'.\n");
    return kUsageError;
  }
  if (options.help) {
    out.write(kUsageText);
    return kOk;
  }
  if (options.version) {
    out.write(kVersionText);
    return kOk;
  }

  const std::int16_t whole_ticks = nuvor::start_ticks(std::getenv("DEV"));
  if (whole_ticks <= 0) {
    say(err, "DEV gives " + std::to_string(whole_ticks) +
                 " ticks per whole note; a MIDI file needs a positive number");
    return kUsageError;
  }

  Run run{options, whole_ticks, {}, {}, err};
  for (const std::string& argument : options.sources) {
    struct stat info;
    const std::string name = nuvor::nvs2mid_source_name(argument);
    if (name != nuvor::kStandardStream && ::stat(name.c_str(), &info) == 0) {
      run.sources.push_back(info);
    }
  }
  int status = kOk;
  for (const std::string& argument : options.sources)
    status = worse(status, convert(run, argument));
  return status;
}
