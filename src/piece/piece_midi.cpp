#include "piece/piece_midi.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "core/compiler_diagnostics.hpp"
#include "core/fanout_sink.hpp"
#include "events/bar_check.hpp"
#include "events/tempo_map.hpp"
#include "formats/midi/midi_writer.hpp"
#include "piece/part_play.hpp"
#include "piece/voice_merge.hpp"

namespace nuvor {

namespace {

// One part's console text: its heading goes out before its first byte, so a
// part with nothing to say says nothing. The bytes arrive with their line
// ends already stored, and go on unchanged.
class HeadedConsole final : public ByteSink {
 public:
  HeadedConsole(TextWriter& console, std::string heading)
      : console_(console), heading_(std::move(heading)) {}

  bool write(const char* data, std::size_t size) override {
    if (!headed_) {
      console_.write(heading_);
      headed_ = true;
    }
    while (size != 0) {
      const std::size_t n = std::min(size, kPiece);
      std::memcpy(console_.claim(n), data, n);
      console_.commit(n);
      data += n;
      size -= n;
    }
    return !console_.failed();
  }

 private:
  static constexpr std::size_t kPiece = 4096;
  TextWriter& console_;
  std::string heading_;
  bool headed_ = false;
};

void put_be(char* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    at[i] = static_cast<char>((value >> (8 * (bytes - 1 - i))) & 0xFF);
  }
}

// A track chunk: its header with the length left open, filled in by end().
class TrackChunk {
 public:
  explicit TrackChunk(PatchableSink& out) : out_(out), start_(out.position()) {
    ok_ = out_.write("MTrk\0\0\0\0", 8);
  }
  PieceMidiStatus end(std::uint64_t body_bytes, bool body_ok) {
    if (body_bytes > std::numeric_limits<std::uint32_t>::max()) {
      return PieceMidiStatus::kTrackTooLong;
    }
    char length[4];
    put_be(length, body_bytes, 4);
    if (!ok_ || !body_ok || !out_.patch(start_ + 4, length, 4)) {
      return PieceMidiStatus::kWriteFailed;
    }
    return PieceMidiStatus::kWritten;
  }

 private:
  PatchableSink& out_;
  std::uint64_t start_;
  bool ok_;
};

bool write_file_header(PatchableSink& out, const MidiTiming& timing, std::size_t tracks) {
  char head[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};  // format 1
  put_be(head + 10, tracks, 2);
  put_be(head + 12, timing.ticks_per_quarter, 2);
  return out.write(head, sizeof head);
}

std::string part_label(const PiecePart& part, std::size_t index) {
  return "part " + std::to_string(index + 1) + ", " + part.name;
}

MidiTrackOptions part_track(const PiecePart& part) {
  MidiTrackOptions options;
  options.channel = part.channel;
  options.transpose = part.transpose;
  options.settings = false;  // the first track holds them
  options.track_name = part.name;
  options.program = part.program;
  options.volume = part.volume;
  options.pan = part.pan;
  return options;
}

// The first track: the piece's name and the first part's tempos, time and
// key signatures, which `tempos` records for the check of the later parts.
PieceMidiOutcome write_first_track(const Piece& piece, PartSources& sources, PatchableSink& out,
                                   const CompileSettings& compile_settings, TempoMap& tempos,
                                   const PieceSection& section) {
  NullSink nothing;
  auto quiet = std::make_unique<TextWriter>(nothing);  // the part's own track says it all
  MidiTrackOptions options;
  options.notes = false;
  options.texts = false;
  options.mark = true;
  options.track_name = piece.name;
  TrackChunk chunk(out);
  auto writer =
      std::make_unique<MidiTrackWriter>(out, *quiet, compile_settings.whole_ticks, options);
  FanoutSink both{writer.get(), &tempos};
  PartSection cut(section, both, nullptr);
  const PartPlayed played = play_part(piece.parts.front(), sources, cut.events(), nullptr,
                                      [&](ByteSource& source, const FormTurn*, EventSink& sink) {
                                        return compile(source, sink, *quiet, compile_settings);
                                      });
  const bool written = writer->finish();
  if (!played.readable) return {PieceMidiStatus::kSourceUnreadable, 0};
  PieceMidiOutcome outcome{chunk.end(writer->track_bytes(), written), 0};
  outcome.section_reached = cut.reached();
  outcome.bars_begun = cut.bars_begun();
  return outcome;
}

// True when it reported.
bool report_bar_counts(const Piece& piece, const std::vector<long>& bars, TextWriter& console) {
  if (std::all_of(bars.begin(), bars.end(), [&](long n) { return n == bars.front(); })) {
    return false;
  }
  console.write("bar check: the parts hold different numbers of bars:");
  for (std::size_t i = 0; i < bars.size(); ++i) {
    console.write(i == 0 ? " " : ", ");
    console.write(piece.parts[i].name);
    console.put(' ');
    console.write_int(bars[i]);
  }
  console.put('\n');
  return true;
}

struct PartContext {
  const PiecePart& part;
  std::size_t index;
  const TempoMap& first_tempos;
  const PieceMidiSettings& settings;
};

struct PartOutcome {
  PieceMidiStatus status = PieceMidiStatus::kWritten;
  bool faulty = false;   // a syntax error
  long bar_reports = 0;  // bars that do not fit
  long bars = 0;         // bar lines
};

// Where the compile of a part with a syntax error ended, and what its track holds.
void note_faulty_part(CompilerDiagnostics& diagnostics, bool accepted) {
  diagnostics.error(diagnostics.last_report_place(),
                    accepted ? "the compile went on after a syntax error; the part's track "
                               "leaves out what it skipped"
                             : "the compile stopped here; the part's track holds only the "
                               "music before it");
}

// A part of several voices: the track's warnings name the source of the
// voice whose note they are about.
class VoiceWarningFiles final : public VoiceListener {
 public:
  VoiceWarningFiles(MidiTrackWriter& writer, const PiecePart& part, const EventPlace* place)
      : writer_(writer), voices_(voices_of(part)), place_(place) {}
  void voice_begins(int voice) override {
    if (voice == voice_ || voice < 1 || static_cast<std::size_t>(voice) > voices_.size()) return;
    voice_ = voice;
    writer_.place_warnings(voices_[static_cast<std::size_t>(voice) - 1]->source, place_);
  }

 private:
  MidiTrackWriter& writer_;
  std::vector<const PiecePart*> voices_;
  const EventPlace* place_;
  int voice_ = 1;
};

// One part's track: compiled as it is written, its reports under its heading.
PartOutcome write_part_track(const PartContext& context, PartSources& sources, PatchableSink& out,
                             TextWriter& console) {
  const PiecePart& part = context.part;
  const PieceMidiSettings& settings = context.settings;
  const std::string label = part_label(part, context.index);
  HeadedConsole headed(console, label + " (" + part.source + "):\n");
  auto part_console = std::make_unique<TextWriter>(headed);
  NullSink nothing;
  auto quiet = std::make_unique<TextWriter>(nothing);  // a section played again says nothing new

  TrackChunk chunk(out);
  auto writer =
      std::make_unique<MidiTrackWriter>(out, *part_console, settings.whole_ticks, part_track(part));
  std::unique_ptr<TempoAgreement> agreement;
  if (context.index > 0) {
    agreement = std::make_unique<TempoAgreement>(context.first_tempos, label, *part_console);
  }
  CompileSettings compile_settings;
  compile_settings.whole_ticks = settings.whole_ticks;
  // The bar check and the track's warnings report at the place of what
  // they are about, as the compile's reports do: with those, the compile
  // keeps the places.
  std::unique_ptr<EventPlace> place;
  if (settings.check_bars || settings.compiler_reports) {
    place = std::make_unique<EventPlace>();
    compile_settings.event_place = place.get();
  }
  std::unique_ptr<VoiceWarningFiles> voice_files;
  if (settings.compiler_reports) {
    writer->place_warnings(part.source, place.get());
    voice_files = std::make_unique<VoiceWarningFiles>(*writer, part, place.get());
  }
  std::unique_ptr<BarCheck> check;
  if (settings.check_bars) {
    check =
        std::make_unique<BarCheck>(*part_console, settings.whole_ticks, part.source, place.get());
  }
  EventSink* extra = settings.also_hears ? settings.also_hears(part, context.index) : nullptr;

  PartOutcome outcome;
  const auto compile_turn = [&](ByteSource& source, const FormTurn* turn, EventSink& sink) {
    const bool first_time = turn == nullptr || turn->pass == 1;
    // The places of a turn point into the turn's source, which its reports name.
    if (turn != nullptr && check) check->name_file(turn->source);
    if (turn != nullptr && settings.compiler_reports)
      writer->place_warnings(turn->source, place.get());
    CompileSettings turn_settings = compile_settings;
    std::unique_ptr<CompilerDiagnostics> diagnostics;
    if (settings.compiler_reports && first_time) {
      diagnostics = std::make_unique<CompilerDiagnostics>(
          *part_console, turn == nullptr ? part.source : turn->source);
      turn_settings.diagnostics = diagnostics.get();
      turn_settings.hints = settings.hints;
    }
    const bool accepted = compile(source, sink, first_time ? *part_console : *quiet, turn_settings);
    const bool faulty = !accepted || (diagnostics && diagnostics->syntax_errors() > 0);
    if (faulty && diagnostics) note_faulty_part(*diagnostics, accepted);
    outcome.faulty = outcome.faulty || faulty;
    return accepted;
  };
  // The bar check reads the whole part, whatever bars are written.
  FanoutSink writers{writer.get(), agreement.get(), extra};
  PartSection cut(settings.section, writers, place.get());
  FanoutSink all{&cut.events(), check.get()};
  // Each further voice's bars are checked in its own source.
  std::vector<std::unique_ptr<BarCheck>> voice_checks;
  VoiceHears voice_hears;
  if (check) {
    voice_hears = [&](const PiecePart& voice) -> EventSink* {
      voice_checks.push_back(std::make_unique<BarCheck>(*part_console, settings.whole_ticks,
                                                        voice.source, place.get()));
      return voice_checks.back().get();
    };
  }
  const PartPlayed played =
      play_voices(part, sources, all, place.get(), compile_turn, voice_files.get(), voice_hears);
  const bool written = writer->finish();
  part_console->flush();
  if (!played.readable) return {PieceMidiStatus::kSourceUnreadable};
  outcome.status = chunk.end(writer->track_bytes(), written);
  if (check) {
    outcome.bar_reports = check->reported();
    outcome.bars = check->bars_closed();
  }
  for (const auto& voice_check : voice_checks) outcome.bar_reports += voice_check->reported();
  return outcome;
}

}  // namespace

PieceMidiOutcome write_piece_midi(const Piece& piece, PartSources& sources, PatchableSink& out,
                                  TextWriter& console, const PieceMidiSettings& settings) {
  if (piece.parts.empty() || piece.parts.size() >= 0xFFFF) return {PieceMidiStatus::kWriteFailed};
  CompileSettings compile_settings;
  compile_settings.whole_ticks = settings.whole_ticks;
  if (!write_file_header(out, midi_timing(settings.whole_ticks), piece.parts.size() + 1)) {
    return {PieceMidiStatus::kWriteFailed};
  }
  auto tempos = std::make_unique<TempoMap>();
  PieceMidiOutcome outcome =
      write_first_track(piece, sources, out, compile_settings, *tempos, settings.section);
  if (outcome.status != PieceMidiStatus::kWritten) return outcome;

  std::vector<long> bars(piece.parts.size(), 0);
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    const PartContext context{piece.parts[i], i, *tempos, settings};
    const PartOutcome part = write_part_track(context, sources, out, console);
    outcome.status = part.status;
    outcome.part = i;
    if (part.status != PieceMidiStatus::kWritten) return outcome;
    outcome.source_faulty = outcome.source_faulty || part.faulty;
    outcome.bar_reports += part.bar_reports;
    bars[i] = part.bars;
  }
  if (settings.check_bars && report_bar_counts(piece, bars, console)) ++outcome.bar_reports;
  return outcome;
}

}  // namespace nuvor
