#include "program_outputs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <span>

#include "compile/compile.hpp"
#include "core/compiler_diagnostics.hpp"
#include "core/fanout_sink.hpp"
#include "events/event_spool.hpp"
#include "events/piece_extent.hpp"
#include "formats/json/json_events_writer.hpp"
#include "formats/listing/listing_writer.hpp"
#include "formats/midi/midi_writer.hpp"
#include "formats/musicxml/source_score.hpp"
#include "io/byte_io.hpp"
#include "io/line_feed_sink.hpp"
#include "io/patchable_sink.hpp"
#include "programs/source_lines.hpp"

namespace nuvor::playground {

ListingRun run_nuvor(std::string_view source, std::int16_t whole_ticks, bool trace, bool echo) {
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  settings.parser_trace = trace;
  settings.debug_echo = echo;
  CompiledText text = compile_text(source, settings);
  return {std::move(text.listing), std::move(text.console)};
}

namespace {

// One output and its writer, as nvs2mid hooks each format up: events in
// during the compile, finish() after it with what went wrong or "".
class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  virtual EventSink& events() = 0;
  virtual std::string finish() = 0;
};

// The file head carries the track's length, filled in once it is known.
class MidiOutput final : public OutputWriter {
 public:
  MidiOutput(std::string& file, std::int16_t whole_ticks, TextWriter& warnings,
             std::string_view source_name)
      : sink_(file),
        timing_(midi_timing(whole_ticks)),
        track_(sink_, warnings, whole_ticks, marked_track()) {
    track_.place_warnings(source_name, nullptr);
    const auto head = midi_file_head(timing_, 0);
    sink_.write(head.data(), head.size());
  }
  EventSink& events() override { return track_; }
  std::string finish() override {
    if (!track_.finish()) return "can't write";
    const auto head = midi_file_head(timing_, static_cast<std::uint32_t>(track_.track_bytes()));
    constexpr std::size_t kLengthAt = 18;  // the track chunk's length field
    if (!sink_.patch(kLengthAt, head.data() + kLengthAt, head.size() - kLengthAt))
      return "can't write";
    return {};
  }

 private:
  StringPatchableSink sink_;
  MidiTiming timing_;
  MidiTrackWriter track_;
};

// The clef follows the piece's range: the events wait in a spool.
class MusicXmlOutput final : public OutputWriter {
 public:
  // The score is written once the compile has surveyed the piece, as
  // nvs2mid writes it (source_score.hpp); the events wait with their
  // places, so that a warning about one names where it stands.
  MusicXmlOutput(std::string& file, std::int16_t whole_ticks, TextWriter& warnings,
                 std::string_view source_name, const EventPlace& place)
      : sink_(file),
        warnings_(warnings),
        score_(whole_ticks, score_title_for_file(source_name), std::string(source_name), &place) {}
  EventSink& events() override { return score_.events(); }
  std::string finish() override { return score_.write(sink_, warnings_); }

 private:
  StringSink sink_;
  TextWriter& warnings_;
  SourceScore score_;
};

class EventsOutput final : public OutputWriter {
 public:
  EventsOutput(std::string& file, std::int16_t whole_ticks, const EventPlace& place)
      : sink_(file), text_(sink_), events_(text_, whole_ticks, place) {}
  EventSink& events() override { return events_; }
  std::string finish() override {
    text_.flush();
    return text_.failed() ? "can't write" : std::string();
  }

 private:
  StringSink sink_;
  TextWriter text_;
  JsonEventsWriter events_;
};

// The source as a file, for the excerpts under the reports, which nvs2mid
// reads again from the file compiled. In the module's own file system, in
// memory; one session at a time uses it.
class SourceCopy {
 public:
  explicit SourceCopy(std::string_view source) {
    fd_ = ::open(kName, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd_ < 0) return;
    std::size_t done = 0;
    while (done < source.size()) {
      const ssize_t n = ::write(fd_, source.data() + done, source.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  ~SourceCopy() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(kName);
  }
  SourceCopy(const SourceCopy&) = delete;
  SourceCopy& operator=(const SourceCopy&) = delete;
  int fd() const { return fd_; }

 private:
  static constexpr const char* kName = "/tmp/nuvor-source";
  int fd_ = -1;
};

std::unique_ptr<OutputWriter> make_output(ProgramFormat format, std::string& file,
                                          std::int16_t whole_ticks, TextWriter& warnings,
                                          std::string_view source_name, const EventPlace& place) {
  switch (format) {
    case ProgramFormat::kMidi:
      return std::make_unique<MidiOutput>(file, whole_ticks, warnings, source_name);
    case ProgramFormat::kMusicXml:
      return std::make_unique<MusicXmlOutput>(file, whole_ticks, warnings, source_name, place);
    case ProgramFormat::kEvents:
      return std::make_unique<EventsOutput>(file, whole_ticks, place);
  }
  return nullptr;
}

}  // namespace

FileRun run_nvs2mid(std::string_view source, std::string_view source_name,
                    std::string_view output_name, ProgramFormat format, std::int16_t whole_ticks) {
  FileRun run;
  StringSink messages(run.messages);
  LineFeedSink lines(messages);
  TextWriter err(lines);
  // As nvs2mid does: the event list and the score keep places; the MIDI file
  // is compiled without them, its warnings and the reports held back, and
  // once more, quietly, with a MIDI track to nowhere that says its warnings
  // again at their places, when there is something to report other than
  // hints, which carry their places.
  const bool reports_later = format == ProgramFormat::kMidi;
  EventPlace event_place;
  NullSink held_bytes;
  CountingSink counted_bytes;
  TextWriter counted(counted_bytes);
  std::unique_ptr<OutputWriter> output = make_output(
      format, run.file, whole_ticks, reports_later ? counted : err, source_name, event_place);
  SourceCopy copy(source);
  FileLines message_lines(copy.fd());
  CompilerDiagnostics diagnostics(err, source_name, &message_lines, false);
  ReportCount count;
  const HintSwitches every_hint;
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  settings.event_place = reports_later ? nullptr : &event_place;
  settings.diagnostics = reports_later ? static_cast<Diagnostics*>(&count) : &diagnostics;
  settings.hints = &every_hint;
  FanoutSink all{&output->events()};
  const bool accepted = compile(source, all, err, settings);
  counted.flush();
  const bool warned = counted_bytes.bytes() > 0;
  const std::span<const Hint> hints = count.kept_hints();
  const bool only_hints = count.reports() == 0 && !warned &&
                          hints.size() == static_cast<std::size_t>(count.hints_given());
  if (reports_later && only_hints) {
    for (const Hint& hint : hints) diagnostics.hint(hint);
  } else if (reports_later) {
    settings.diagnostics = &diagnostics;
    settings.event_place = &event_place;
    std::optional<MidiTrackWriter> warner;
    if (warned) {
      warner.emplace(held_bytes, err, whole_ticks);
      warner->place_warnings(source_name, &event_place);
    }
    FanoutSink nowhere{warner ? &*warner : nullptr};
    NullSink null_sink;
    TextWriter quiet(null_sink);
    compile(source, nowhere, quiet, settings);
  }
  if (const std::string problem = output->finish(); !problem.empty()) {
    err.write("nvs2mid: " + problem + " " + std::string(output_name) + "\n");
  }
  if (!accepted || diagnostics.syntax_errors() > 0) {
    diagnostics.error(diagnostics.last_report_place(),
                      faulty_source_note(accepted, output_name, 1));
  }
  err.flush();
  return run;
}

}  // namespace nuvor::playground
