// The run of one source of one part: its outputs checked and opened, the
// source compiled once into every writer through the layers the plan puts
// between them, then every output finished and all replaced together.
#include <unistd.h>

#include <filesystem>
#include <new>
#include <optional>

#include "compile/compile.hpp"
#include "compile/habit_scan.hpp"
#include "core/compiler_diagnostics.hpp"
#include "core/fanout_sink.hpp"
#include "events/bar_check.hpp"
#include "events/piece_summary.hpp"
#include "events/section_sink.hpp"
#include "events/threaded_sink.hpp"
#include "formats/midi/midi_writer.hpp"
#include "io/copying_source.hpp"
#include "io/source_file.hpp"
#include "outputs/format_registry.hpp"
#include "programs/nvs2mid_run.hpp"
#include "programs/nvs2mid_status.hpp"
#include "programs/source_lines.hpp"

namespace nuvor {

namespace {

// The source compiled once more, its events dropped but for `warner` (a
// writer that says again what its format can't hold, or nullptr), so that
// its reports come out with their places. False when it can't be read from
// its start.
bool report_again(const SourceFile& source, const CompileSettings& settings, EventSink* warner) {
  if (::lseek(source.fd(), 0, SEEK_SET) != 0) return false;
  FdSource bytes(source.fd());
  FanoutSink nowhere{warner};
  NullSink null_sink;
  TextWriter quiet(null_sink);
  compile(bytes, nowhere, quiet, settings);
  return !bytes.failed();
}

// Without places the writers need nothing from the compile but its events,
// and its reports come later: in a long piece they run on a thread of their
// own, beside the compile, and they alone write to the console meanwhile.
// Below some forty thousand notes the thread costs more to start than it
// saves.
constexpr off_t kSourceWorthAThread = 128 * 1024;

class SourceRun {
 public:
  SourceRun(Nvs2midRun& run, const SourcePlan& plan)
      : run_(run), plan_(plan), summary_(run.plan.whole_ticks) {}
  int run();

 private:
  bool prepare_outputs();
  void find_page_sound();
  void choose_reading();
  bool open_writers();
  bool compile_into_writers();
  bool source_read_whole();
  bool section_found();
  bool write_outputs();
  int outcome();
  void tell_outcome();

  Nvs2midRun& run_;
  const SourcePlan& plan_;
  SourceFile source_;
  OutputGroup group_;
  NullSink null_sink_;
  TextWriter quiet_{null_sink_};
  // What the writers say while the reports wait for the second reading.
  CountingSink held_warnings_;
  TextWriter counted_{held_warnings_};
  std::vector<std::unique_ptr<Output>> outputs_;
  PieceSummary summary_;
  // The summary is only for the "wrote" lines.
  FanoutSink all_{plan_.sinks.summary ? &summary_ : nullptr};
  EventPlace event_place_;
  PieceSource piece_source_{&source_, &event_place_, nullptr, {}};
  std::optional<FdSource> bytes_;
  std::optional<CopyingSource> copy_;
  bool reports_later_ = false;
  std::unique_ptr<BarCheck> check_;
  std::optional<SectionSink> section_;
  std::optional<FileLines> message_lines_;
  std::optional<CompilerDiagnostics> diagnostics_;
  std::optional<PageReports> page_reports_;
  bool accepted_ = false;
};

int SourceRun::run() {
  if (const std::string problem = source_.open(plan_.name); !problem.empty()) {
    say(run_.err, problem);
    return kFileError;
  }
  if (!outputs_apart(run_, plan_.outputs, source_.identity())) return kUsageError;
  if (!outputs_allowed(run_, plan_.outputs)) return kFileError;
  if (!prepare_outputs()) return kFileError;
  find_page_sound();
  choose_reading();
  if (!open_writers()) return kFileError;
  if (!compile_into_writers()) return kFileError;
  if (!source_read_whole()) return kFileError;  // the group, abandoned, removes every new file
  if (!section_found()) return kUsageError;     // so does a section past the end
  if (!write_outputs()) return kFileError;
  return outcome();
}

// A sound file's synthesiser is loaded before any file is opened, so that a
// missing SoundFont or a wrong instrument leaves nothing behind.
bool SourceRun::prepare_outputs() {
  for (const OutputRequest& request : plan_.outputs) {
    outputs_.push_back(std::make_unique<Output>());
    outputs_.back()->request = request;
    if (format_info(request.format).synthesiser) {
      outputs_.back()->audio = prepare_audio(run_);
      if (!outputs_.back()->audio) return false;
    }
  }
  return true;
}

// The sound file a page plays: one asked for in the same run, named as the
// page reaches it, else none, and the page sounds its notes itself.
// Rendering one unasked would cost a long piece minutes for a page made in
// moments.
void SourceRun::find_page_sound() {
  const OutputRequest* page = nullptr;
  for (const OutputRequest& request : plan_.outputs) {
    if (format_info(request.format).sound_beside && request.name != kStandardStream) {
      page = &request;
      break;
    }
  }
  if (page == nullptr) return;
  const std::filesystem::path page_dir = std::filesystem::path(page->name).parent_path();
  for (const auto& each : outputs_) {
    if (format_info(each->request.format).synthesiser && each->request.name != kStandardStream) {
      piece_source_.page_sound =
          std::filesystem::path(each->request.name).lexically_relative(page_dir).string();
      return;
    }
  }
}

// The text of the source is kept as it is read when a page shows it or when
// the reports can't read it again (a pipe). Keeping every event's place
// costs the compile a fifth or more of its speed: without an output that
// shows them, a source that can be read again is compiled without places,
// and only when it has something to report once more, quietly, for the
// places of its reports.
void SourceRun::choose_reading() {
  bytes_.emplace(source_.fd());
  if (plan_.sinks.source_text || !S_ISREG(source_.identity().st_mode)) {
    copy_.emplace(*bytes_);
    if (plan_.sinks.source_text) piece_source_.text = &*copy_;
  }
  if (plan_.sinks.source_text) {
    // What the compile says goes on the page too, beside the text.
    page_reports_.emplace(source_.display_name());
    piece_source_.reports = &*page_reports_;
  }
  reports_later_ = !copy_ && !plan_.sinks.places;
  if (reports_later_) piece_source_.places = nullptr;
}

// The MIDI file and each sound file make the same MIDI track: what MIDI
// can't hold is said once, by the first of them.
bool SourceRun::open_writers() {
  bool track_warns = true;
  for (auto& each : outputs_) {
    Output& output = *each;
    const OutputRequest& request = output.request;
    if (!output.file.open(group_, request.name)) {
      say(run_.err, "can't open " + request.name + " for output" + reason(output.file.error()));
      return false;
    }
    const OutputFormatInfo& format = format_info(request.format);
    // A MIDI track's warnings wait, with the reports, for a reading that
    // keeps places; the others say theirs as they write.
    TextWriter& warnings = format.midi_track && !track_warns     ? quiet_
                           : format.midi_track && reports_later_ ? counted_
                                                                 : run_.err;
    track_warns = track_warns && !format.midi_track;
    const OutputPlace place{request.name, run_.plan.force, run_.sources, &group_};
    WriterSetup setup{output.file, run_.plan.whole_ticks, warnings,
                      place,       piece_source_,         std::move(output.audio)};
    output.writer = format.for_source(setup);
    all_.add(&output.writer->events());
  }
  return true;
}

// Every layer between the compile and the writers costs each event a call:
// only those in use are put in.
bool SourceRun::compile_into_writers() {
  const std::string& name = source_.display_name();
  if (plan_.sinks.bar_check)
    check_ = std::make_unique<BarCheck>(run_.err, run_.plan.whole_ticks, name, &event_place_);
  CompileSettings settings;
  settings.whole_ticks = run_.plan.whole_ticks;
  settings.event_place = &event_place_;
  // The excerpts under the reports: from the file itself, or from the copy
  // of what was read when the source can't be read again.
  const bool regular = S_ISREG(source_.identity().st_mode);
  message_lines_.emplace(copy_ && !regular ? copy_->fd() : source_.fd());
  diagnostics_.emplace(run_.err, name, &*message_lines_, run_.plan.color);
  if (page_reports_) diagnostics_->listen(&*page_reports_);
  ReportCount count;
  settings.diagnostics = reports_later_ ? static_cast<Diagnostics*>(&count) : &*diagnostics_;
  settings.hints = &run_.plan.hints;
  if (reports_later_) settings.event_place = nullptr;
  // A long source's hints are found on a thread of their own meanwhile.
  const bool long_source = reports_later_ && source_.identity().st_size >= kSourceWorthAThread;
  std::optional<HabitScan> scan;
  if (long_source) {
    scan.emplace(source_.fd(), run_.plan.hints);
    settings.hints = nullptr;
  }
  if (plan_.sinks.section)
    section_.emplace(all_, plan_.sinks.from_bar, plan_.sinks.to_bar, &event_place_);
  EventSink& written = section_ ? static_cast<EventSink&>(*section_) : all_;
  FanoutSink everything{&written, check_.get()};
  EventSink& writers = check_ ? everything : written;
  std::optional<ThreadedSink> beside;
  if (long_source) beside.emplace(writers);
  EventSink& compiled = beside ? static_cast<EventSink&>(*beside) : writers;
  ByteSource& read = copy_ ? static_cast<ByteSource&>(*copy_) : *bytes_;
  accepted_ = compile(read, compiled, run_.err, settings);
  if (beside) beside->finish();
  counted_.flush();
  const bool writers_warned = held_warnings_.bytes() > 0;
  if (scan) scan->finish();
  const std::span<const Hint> hints = scan ? scan->kept() : count.kept_hints();
  const long hints_found = scan ? scan->hints_found() : count.hints_given();
  const bool hints_known =
      (!scan || scan->read_whole()) && hints.size() == static_cast<std::size_t>(hints_found);
  if (reports_later_ && count.reports() == 0 && !writers_warned && hints_known) {
    // Nothing but hints, each with its place: said as they are.
    for (const Hint& hint : hints) diagnostics_->hint(hint);
    return true;
  }
  if (reports_later_ && !bytes_->failed()) {
    settings.hints = &run_.plan.hints;
    settings.diagnostics = &*diagnostics_;
    settings.event_place = &event_place_;
    // The writers that warned were MIDI tracks: one more, to nowhere, says
    // it again at each place.
    std::optional<MidiTrackWriter> warner;
    if (writers_warned) {
      warner.emplace(null_sink_, run_.err, run_.plan.whole_ticks);
      warner->place_warnings(name, &event_place_);
    }
    if (!report_again(source_, settings, warner ? &*warner : nullptr)) {
      say(run_.err, "can't read " + name + " again for its reports");
      return false;
    }
  }
  return true;
}

// A section that starts past the end is a mistake of the command line: the
// outputs would hold none of the piece, so none is written.
bool SourceRun::section_found() {
  if (!section_ || section_->reached()) return true;
  const std::int64_t bars = section_->bars_begun();
  say(run_.err, source_.display_name() + " has no bar " + std::to_string(plan_.sinks.from_bar) +
                    " (it has " + std::to_string(bars) + (bars == 1 ? " bar" : " bars") +
                    "); nothing was written");
  return false;
}

// Whether the whole source was read: a regular file that ends before the
// size it had when opened was cut short while it was read.
bool SourceRun::source_read_whole() {
  const std::string& name = source_.display_name();
  if (plan_.sinks.source_text && copy_->failed()) {
    say(run_.err,
        "can't keep the text of " + name + " in a temporary file" + reason(copy_->error()));
    return false;
  }
  if (bytes_->failed()) {
    say(run_.err, "can't read " + name + reason(bytes_->error()));
    return false;
  }
  const struct stat& opened = source_.identity();
  if (S_ISREG(opened.st_mode) && bytes_->ended_before(static_cast<std::uint64_t>(opened.st_size))) {
    say(run_.err, "can't read " + name + ": it was cut short while it was read");
    return false;
  }
  return true;
}

// Finishes every writer and replaces the outputs together; false, having
// said why, when one of them failed.
bool SourceRun::write_outputs() {
  bool all_written = true;
  for (auto& each : outputs_) {
    Output& output = *each;
    std::string problem = output.writer->finish();
    if (!output.file.finish() && problem.empty()) problem = "can't write";
    if (problem.empty()) continue;
    say(run_.err, problem + " " + output.shown() + reason(output.file.error()));
    all_written = false;
  }
  if (!all_written) return false;
  if (!group_.commit()) {
    say(run_.err, "can't write " + group_.failed_name() + reason(group_.error()));
    return false;
  }
  return true;
}

// The "wrote" lines, then the status: what a syntax error left out of the
// outputs, and whether every bar fits.
int SourceRun::outcome() {
  int status = kOk;
  if (!accepted_ || diagnostics_->syntax_errors() > 0) status = worse(status, kSourceFaulty);
  if (check_ && check_->reported() > 0) status = worse(status, kBarsDoNotFit);
  // Every output is in place: memory running out from here on loses only
  // lines about them, never the status they earned.
  try {
    tell_outcome();
  } catch (const std::bad_alloc&) {
  }
  run_.err.flush();
  return status;
}

void SourceRun::tell_outcome() {
  std::string written_names;
  const std::string bars = std::to_string(summary_.bars()) +
                           (summary_.bars() == 1 ? " bar, " : " bars, ") +
                           playing_time_text(summary_.seconds());
  for (auto& each : outputs_) {
    const Output& output = *each;
    written_names += (written_names.empty() ? "" : ", ") + output.shown();
    const std::string details = run_.plan.quiet ? std::string() : output.writer->details();
    tell_written(run_, output, bars + (details.empty() ? "" : "; " + details),
                 output.writer->further_files());
  }
  if (!accepted_ || diagnostics_->syntax_errors() > 0) {
    diagnostics_->error(diagnostics_->last_report_place(),
                        faulty_source_note(accepted_, written_names, outputs_.size()));
  }
}

}  // namespace

int run_source(Nvs2midRun& run, const SourcePlan& source) {
  SourceRun one(run, source);
  return one.run();
}

}  // namespace nuvor
