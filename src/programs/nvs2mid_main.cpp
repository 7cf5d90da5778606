// nvs2mid: compiles sources into MIDI files and, on request, piano rolls,
// MusicXML scores and a bar check. This file only handles the command line,
// the files, the environment and the exit status; the writers live in the
// core.
//
// Each source is read once, so standard input and pipes serve as sources;
// the outputs are written to new files that replace the old ones together
// once all are complete (programs/output_file.hpp). Memory stays the same
// whatever the length of the piece.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compile/command_line.hpp"
#include "compile/compile.hpp"
#include "core/compiler_diagnostics.hpp"
#include "core/fanout_sink.hpp"
#include "core/general_midi.hpp"
#include "events/bar_check.hpp"
#include "events/piece_summary.hpp"
#include "events/section_sink.hpp"
#include "events/threaded_sink.hpp"
#include "formats/midi/midi_writer.hpp"
#include "io/byte_io.hpp"
#include "io/copying_source.hpp"
#include "io/file_identity.hpp"
#include "io/interrupt_cleanup.hpp"
#include "io/line_feed_sink.hpp"
#include "io/output_group.hpp"
#include "io/printable_text.hpp"
#include "io/standard_descriptors.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_command.hpp"
#include "programs/format_writers.hpp"
#include "programs/nvs2mid_options.hpp"
#include "programs/output_file.hpp"
#include "programs/roll_picture_files.hpp"
#include "programs/roll_picture_names.hpp"
#include "programs/source_file.hpp"
#include "programs/source_lines.hpp"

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
    "                 (.mid, .midi: MIDI file; .svg: piano roll; .musicxml: score;\n"
    "                 .wav, .flac, .ogg: the piece played by a General MIDI synthesiser;\n"
    "                 .json: the events with their times and source places; .html,\n"
    "                 .htm: a page that plays the piece and follows it in its text;\n"
    "                 .playground.html: the playground, the compiler in a page with an\n"
    "                 editor, opening with the source);\n"
    "                 may be given several times, with a single SOURCE;\n"
    "                 \"-o -\" writes standard output\n"
    "  --format NAME  the format of \"-o -\" (midi, svg, musicxml, wav, flac, ogg, json,\n"
    "                 html, playground)\n"
    "  --color WHEN   colour the messages: auto (on a terminal, unless NO_COLOR is\n"
    "                 set), always or never\n"
    "  --from-bar N   write bar N onwards only, starting with the tempo, key, time and\n"
    "                 volume in force there (bar 1 starts the piece)\n"
    "  --to-bar M     write up to the end of bar M only\n"
    "Sound files:\n"
    "  --soundfont FILE   the SoundFont that plays (else NUVOR_SOUNDFONT, else the\n"
    "                     system's General MIDI SoundFont)\n"
    "  --instrument N|NAME  General MIDI program 1 to 128 or its name, such as flute\n"
    "                     (default: 1, acoustic grand piano)\n"
    "  --rate HZ          samples per second, 8000 to 96000 (default 44100)\n"
    "  --gain G           the synthesiser's gain, 0 to 10 (default 1); louder peaks are\n"
    "                     limited, never clipped\n"
    "  --force        replace existing files that nvs2mid did not write\n"
    "  --check        report every bar whose ticks differ from the last time signature\n"
    "  -q, --quiet    don't name each file written\n"
    "A SOURCE ending in \".piece\" lists the parts of a piece: they go into one MIDI\n"
    "file, a track each; a score, a staff each; a piano roll, a colour each; a sound.\n"
    "  --parts-from DIR  a piece file may also read parts from DIR (else only from\n"
    "                 its own folder and those below it)\n"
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
  bool color;                        // messages in colour
  std::vector<struct stat> sources;  // every source that exists, never to be replaced
  std::vector<std::string> written;  // outputs of the sources before, not to be replaced
  nuvor::TextWriter& err;
};

// Names in a message come from outside: a control byte in one is shown as
// \xNN, never sent to the terminal.
void say(nuvor::TextWriter& err, std::string_view text) {
  err.write("nvs2mid: ");
  err.write(nuvor::printable(text));
  err.put('\n');
  err.flush();
}

struct Output {
  nuvor::OutputRequest request;
  nuvor::OutputFile file;
  std::unique_ptr<nuvor::SoundProcess> audio;  // a sound file's synthesiser
  std::unique_ptr<nuvor::FormatWriter> writer;
  // A piece's piano roll: its further pictures, open until the group commits.
  std::unique_ptr<nuvor::RollPictureFiles> pictures;
  std::string shown() const { return file.is_standard_output() ? "standard output" : request.name; }
};

std::string reason(int error) {
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

// The General MIDI program 1 to 128 that --instrument names, by its number
// or its name.
std::optional<int> instrument_program(std::string_view text) {
  int number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error == std::errc() && stop == end) {
    if (number >= 1 && number <= 128) return number;
    return std::nullopt;
  }
  const std::optional<std::uint8_t> program = nuvor::general_midi_program(text);
  if (!program) return std::nullopt;
  return *program + 1;
}

// Loads the synthesiser of a sound file before any file is opened, so that
// a missing SoundFont or a wrong instrument leaves nothing on the disk.
// Without `tell`, a synthesiser that can't be made is only not made.
std::unique_ptr<nuvor::SoundProcess> prepare_audio(const Run& run, bool tell = true) {
  const nuvor::AudioOptions& asked = run.options.audio;
  nuvor::AudioChoices choices;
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
  std::unique_ptr<nuvor::SoundProcess> audio;
  if (problem.empty()) {
    audio = nuvor::SoundProcess::start(
        choices, nuvor::midi_timing(run.whole_ticks).ticks_per_quarter, problem);
  }
  if (!audio && tell) say(run.err, problem);
  return audio;
}

// The sound file a page plays: one asked for in the same run (as the page
// reaches it), else none, and the page sounds its notes itself. Rendering
// one unasked would cost a long piece minutes for a page made in moments.
std::string sound_for_page(const std::string& page,
                           const std::vector<std::unique_ptr<Output>>& outputs) {
  const std::filesystem::path page_dir = std::filesystem::path(page).parent_path();
  for (const auto& each : outputs) {
    if (nuvor::is_audio(each->request.format) && each->request.name != nuvor::kStandardStream) {
      return std::filesystem::path(each->request.name).lexically_relative(page_dir).string();
    }
  }
  return {};
}

// Counts what a compile has to report, without writing it.
struct ReportCount final : nuvor::Diagnostics {
  void warning(std::string_view, nuvor::SourcePlace) override { ++reports; }
  void syntax_error(nuvor::SourcePlace, std::string_view, std::span<const std::string_view>,
                    nuvor::OpenBracket) override {
    ++reports;
  }
  long reports = 0;
};

bool asks_for_a_section(const Run& run) {
  return run.options.from_bar > 0 || run.options.to_bar > 0;
}

// Whether an output asked for shows where its events were written.
bool shows_places(const Run& run, const std::vector<nuvor::OutputRequest>& requests) {
  if (asks_for_a_section(run)) return true;
  return std::any_of(requests.begin(), requests.end(), [](const nuvor::OutputRequest& request) {
    return request.format == nuvor::OutputFormat::kPianoRoll ||
           request.format == nuvor::OutputFormat::kPage ||
           request.format == nuvor::OutputFormat::kEvents;
  });
}

// The source compiled once more, its events dropped, so that its reports
// come out with their places. False when it can't be read from its start.
bool report_again(const nuvor::SourceFile& source, const nuvor::CompileSettings& settings) {
  if (::lseek(source.fd(), 0, SEEK_SET) != 0) return false;
  nuvor::FdSource bytes(source.fd());
  nuvor::FanoutSink nowhere{};
  nuvor::NullSink null_sink;
  nuvor::TextWriter quiet(null_sink);
  nuvor::compile(bytes, nowhere, quiet, settings);
  return !bytes.failed();
}

// The outputs of one source: those asked for, or the MIDI file next to it.
std::vector<nuvor::OutputRequest> outputs_for(const Run& run, const std::string& source) {
  if (!run.options.outputs.empty()) return run.options.outputs;
  return {{nuvor::nvs2mid_output_name(source, ".mid"), nuvor::OutputFormat::kMidi}};
}

// Whether the outputs are files apart from the sources and from each other,
// however each is spelled (links, "./", ".."); says why not when not.
bool outputs_apart(Run& run, const std::vector<nuvor::OutputRequest>& requests,
                   const struct stat& source) {
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string& name = requests[i].name;
    if (name == nuvor::kStandardStream) continue;
    bool is_source = nuvor::names_file(name, source);
    for (const struct stat& other : run.sources)
      is_source = is_source || nuvor::names_file(name, other);
    if (is_source) {
      say(run.err, "won't overwrite the source " + name);
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (nuvor::same_output(requests[j].name, name)) {
        say(run.err, "-o " + requests[j].name + " and -o " + name + " are one file");
        return false;
      }
    }
    // A long roll goes on in numbered pictures beside it: no other output
    // may stand where one of them would go.
    for (const nuvor::OutputRequest& roll : requests) {
      if (roll.format != nuvor::OutputFormat::kPianoRoll || roll.name == nuvor::kStandardStream)
        continue;
      if (const int number = nuvor::roll_picture_number(roll.name, name); number > 0) {
        say(run.err, "-o " + name + " stands where picture " + std::to_string(number) +
                         " of the piano roll " + roll.name + " would go; choose another name");
        return false;
      }
    }
  }
  return true;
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

// Finishes every writer; false, having said why, when one of them failed.
bool finish_outputs(Run& run, std::vector<std::unique_ptr<Output>>& outputs) {
  bool all_written = true;
  for (auto& each : outputs) {
    Output& output = *each;
    std::string problem = output.writer->finish();
    if (!output.file.finish() && problem.empty()) problem = "can't write";
    if (problem.empty()) continue;
    say(run.err, problem + " " + output.shown() + reason(output.file.error()));
    all_written = false;
  }
  return all_written;
}

// One source into its outputs: one reading of the source, and the outputs
// replaced together, all of them or none.

// A piece file: its parts into one MIDI file (docs/pieces.md).
int convert_piece(Run& run, const std::string& name) {
  int status = kOk;
  const std::optional<nuvor::Piece> piece =
      nuvor::load_piece(name, run.err, status, run.options.parts_from);
  if (!piece) return status;
  for (const struct stat& input : nuvor::piece_inputs(name, *piece)) run.sources.push_back(input);
  const std::vector<nuvor::OutputRequest> requests = outputs_for(run, name);
  if (asks_for_a_section(run)) {
    say(run.err,
        "a piece of several parts is written whole; --from-bar and --to-bar go with "
        "the source of one part");
    return kUsageError;
  }
  for (const nuvor::OutputRequest& request : requests) {
    if (request.format == nuvor::OutputFormat::kEvents ||
        request.format == nuvor::OutputFormat::kPage ||
        request.format == nuvor::OutputFormat::kPlayground) {
      say(run.err, "an event list or a page goes with the source of one part, not " + request.name);
      return kUsageError;
    }
  }
  struct stat piece_file {};
  ::stat(name.c_str(), &piece_file);
  if (!outputs_apart(run, requests, piece_file)) return kUsageError;
  if (!outputs_allowed(run, requests)) return kFileError;
  // Each sound file's synthesiser, loaded before anything is written.
  std::vector<std::unique_ptr<nuvor::SoundProcess>> sounds(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (!nuvor::is_audio(requests[i].format)) continue;
    sounds[i] = prepare_audio(run);
    if (!sounds[i]) return kFileError;
  }

  nuvor::PieceMidiSettings settings;
  settings.whole_ticks = run.whole_ticks;
  settings.check_bars = run.options.check;
  settings.compiler_reports = true;
  nuvor::PieceSummary summary(run.whole_ticks);  // of the first part, which sets the tempos
  settings.also_hears = [&summary](const nuvor::PiecePart&, std::size_t index) {
    return index == 0 ? static_cast<nuvor::EventSink*>(&summary) : nullptr;
  };
  nuvor::AssembledPiece midi;
  if (const std::string problem = midi.assemble(*piece, run.err, settings); !problem.empty()) {
    say(run.err, problem);
    return kFileError;
  }
  // Every output replaced together, as for a single source.
  nuvor::OutputGroup group;
  std::vector<std::unique_ptr<Output>> outputs;
  std::vector<std::string> details(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const nuvor::OutputRequest& request = requests[i];
    outputs.push_back(std::make_unique<Output>());
    Output& output = *outputs.back();
    output.request = request;
    nuvor::OutputFile& file = output.file;
    if (!file.open(group, request.name)) {
      say(run.err, "can't open " + request.name + " for output" + reason(file.error()));
      return kFileError;
    }
    std::string problem;
    if (sounds[i]) {
      problem =
          nuvor::write_sound_of_midi_file(request.format, file, midi.fd(), *sounds[i], details[i]);
    } else if (request.format == nuvor::OutputFormat::kMusicXml ||
               request.format == nuvor::OutputFormat::kPianoRoll) {
      if (request.format == nuvor::OutputFormat::kMusicXml) {
        problem = nuvor::write_piece_score_file(*piece, file, run.err, run.whole_ticks);
      } else {
        // Its further pictures are outputs of the group too.
        output.pictures = std::make_unique<nuvor::RollPictureFiles>(
            file, nuvor::OutputPlace{request.name, run.options.force, run.sources, &group});
        problem = nuvor::write_piece_roll_file(*piece, *output.pictures, run.err, run.whole_ticks);
        if (!output.pictures->problem().empty()) {
          say(run.err, output.pictures->problem() +
                           "; nothing was written: it is a picture of the piano roll " +
                           request.name);
          return kFileError;
        }
      }
      if (!problem.empty() && problem != "can't write") {
        say(run.err, problem);
        return kFileError;
      }
    } else if (!midi.copy_to(file)) {
      problem = "can't write";
    }
    if (!file.finish() && problem.empty()) problem = "can't write";
    if (!problem.empty()) {
      say(run.err, problem + " " + output.shown() + reason(file.error()));
      return kFileError;
    }
  }
  if (!group.commit()) {
    say(run.err, "can't write " + group.failed_name() + reason(group.error()));
    return kFileError;
  }
  if (midi.outcome().source_faulty) status = worse(status, kSourceFaulty);
  if (midi.outcome().bar_reports > 0) status = worse(status, kBarsDoNotFit);
  // Every output is in place: memory running out from here on loses only
  // lines about them, never the status they earned.
  try {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const Output& output = *outputs[i];
      const nuvor::OutputFile& file = output.file;
      const std::string shown = output.shown();
      const std::string& detail = details[i];
      if (!file.is_standard_output()) run.written.push_back(output.request.name);
      if (!run.options.quiet) {
        run.err.write("wrote " + shown + " (" + nuvor::file_size_text(file.bytes()) + ", " +
                      std::to_string(piece->parts.size()) +
                      (piece->parts.size() == 1 ? " part, " : " parts, ") +
                      std::to_string(summary.bars()) +
                      (summary.bars() == 1 ? " bar, " : " bars, ") +
                      nuvor::playing_time_text(summary.seconds()) +
                      (detail.empty() ? "" : "; " + detail) + ")\n");
      }
      if (!output.pictures) continue;
      for (const nuvor::WrittenFile& further : output.pictures->further_files()) {
        run.written.push_back(further.name);
        if (!run.options.quiet) {
          run.err.write("wrote " + further.name + " (" + nuvor::file_size_text(further.bytes) +
                        ", the piano roll continued)\n");
        }
      }
    }
  } catch (const std::bad_alloc&) {
  }
  run.err.flush();
  return status;
}

int convert(Run& run, const std::string& argument) {
  const std::string name = nuvor::nvs2mid_source_name(argument);
  if (nuvor::is_piece_file(name)) return convert_piece(run, name);
  nuvor::SourceFile source;
  if (const std::string problem = source.open(name); !problem.empty()) {
    say(run.err, problem);
    return kFileError;
  }
  const std::vector<nuvor::OutputRequest> requests = outputs_for(run, name);
  if (!outputs_apart(run, requests, source.identity())) return kUsageError;
  if (!outputs_allowed(run, requests)) return kFileError;

  nuvor::OutputGroup group;
  std::vector<std::unique_ptr<Output>> outputs;
  nuvor::PieceSummary summary(run.whole_ticks);
  // The summary is only for the "wrote" lines.
  nuvor::FanoutSink all{run.options.quiet ? nullptr : &summary};
  for (const nuvor::OutputRequest& request : requests) {
    outputs.push_back(std::make_unique<Output>());
    outputs.back()->request = request;
    // A sound file's synthesiser is loaded before any file is opened, so
    // that a missing SoundFont or a wrong instrument leaves nothing behind.
    if (nuvor::is_audio(request.format)) {
      outputs.back()->audio = prepare_audio(run);
      if (!outputs.back()->audio) return kFileError;
    }
  }

  // The place of every event, which the piano roll, the events and the page
  // point back to; the text of the source, kept as it is read when a page
  // shows it or when the reports can't read it again (a pipe).
  nuvor::EventPlace event_place;
  nuvor::PieceSource piece_source{&source, &event_place, nullptr, {}};
  for (const nuvor::OutputRequest& request : requests) {
    if (request.format == nuvor::OutputFormat::kPage && request.name != nuvor::kStandardStream) {
      piece_source.page_sound = sound_for_page(request.name, outputs);
      break;
    }
  }
  nuvor::FdSource bytes(source.fd());
  std::optional<nuvor::CopyingSource> copy;
  const bool shows_text = std::any_of(requests.begin(), requests.end(), [](const auto& request) {
    return request.format == nuvor::OutputFormat::kPage ||
           request.format == nuvor::OutputFormat::kPlayground;
  });
  if (shows_text || !S_ISREG(source.identity().st_mode)) {
    copy.emplace(bytes);
    if (shows_text) piece_source.text = &*copy;
  }
  // Keeping every event's place costs the compile a fifth or more of its
  // speed, and only the roll, the page, the events and a section use them.
  // Without those, a source that can be read again is compiled without
  // places, and only when it has something to report once more, quietly,
  // for the places of its reports.
  const bool reports_later = !copy && !shows_places(run, requests);
  if (reports_later) piece_source.places = nullptr;
  // The MIDI file and each sound file make the same MIDI track: what MIDI
  // can't hold is said once, by the first of them.
  nuvor::NullSink null_sink;
  auto quiet = std::make_unique<nuvor::TextWriter>(null_sink);
  bool track_warns = true;
  for (auto& each : outputs) {
    Output& output = *each;
    const nuvor::OutputRequest& request = output.request;
    if (!output.file.open(group, request.name)) {
      say(run.err, "can't open " + request.name + " for output" + reason(output.file.error()));
      return kFileError;
    }
    const bool makes_track =
        request.format == nuvor::OutputFormat::kMidi || nuvor::is_audio(request.format);
    nuvor::TextWriter& warnings = makes_track && !track_warns ? *quiet : run.err;
    track_warns = track_warns && !makes_track;
    output.writer =
        nuvor::make_format_writer(request.format, output.file, run.whole_ticks, warnings,
                                  {request.name, run.options.force, run.sources, &group},
                                  piece_source, std::move(output.audio));
    all.add(&output.writer->events());
  }
  std::unique_ptr<nuvor::BarCheck> check;
  if (run.options.check) {
    // The bar check reads the whole piece, whatever section is written.
    check =
        std::make_unique<nuvor::BarCheck>(run.err, run.whole_ticks, source.display_name() + ": ");
  }
  nuvor::CompileSettings settings;
  settings.whole_ticks = run.whole_ticks;
  settings.event_place = &event_place;
  // The excerpts under the reports: from the file itself, or from the copy
  // of what was read when the source can't be read again.
  nuvor::FileLines message_lines(copy && !S_ISREG(source.identity().st_mode) ? copy->fd()
                                                                             : source.fd());
  nuvor::CompilerDiagnostics diagnostics(run.err, source.display_name(), &message_lines, run.color);
  ReportCount count;
  settings.diagnostics = reports_later ? static_cast<nuvor::Diagnostics*>(&count) : &diagnostics;
  if (reports_later) settings.event_place = nullptr;
  // Every layer between the compile and the writers costs each event a
  // call: only those in use are put in.
  std::optional<nuvor::SectionSink> section;
  if (asks_for_a_section(run)) {
    section.emplace(all, run.options.from_bar, run.options.to_bar, &event_place);
  }
  nuvor::EventSink& written = section ? static_cast<nuvor::EventSink&>(*section) : all;
  nuvor::FanoutSink everything{&written, check.get()};
  nuvor::EventSink& writers = check ? everything : written;
  // Without places the writers need nothing from the compile but its
  // events, and its reports come later: in a long piece they run on a
  // thread of their own, beside the compile, and they alone write to the
  // console meanwhile. Below some forty thousand notes the thread costs
  // more to start than it saves.
  constexpr off_t kSourceWorthAThread = 128 * 1024;
  std::optional<nuvor::ThreadedSink> beside;
  if (reports_later && source.identity().st_size >= kSourceWorthAThread) beside.emplace(writers);
  nuvor::EventSink& compiled = beside ? static_cast<nuvor::EventSink&>(*beside) : writers;
  nuvor::ByteSource& read = copy ? static_cast<nuvor::ByteSource&>(*copy) : bytes;
  const bool accepted = nuvor::compile(read, compiled, run.err, settings);
  if (beside) beside->finish();
  if (reports_later && count.reports > 0 && !bytes.failed()) {
    settings.diagnostics = &diagnostics;
    settings.event_place = &event_place;
    if (!report_again(source, settings)) {
      say(run.err, "can't read " + source.display_name() + " again for its reports");
      return kFileError;
    }
  }
  if (shows_text && copy->failed()) {
    say(run.err, "can't keep the text of " + source.display_name() + " in a temporary file" +
                     reason(copy->error()));
    return kFileError;
  }
  if (section && !section->reached()) {
    say(run.err, source.display_name() + " has no bar " + std::to_string(run.options.from_bar) +
                     "; the outputs hold none of the piece");
  }

  if (bytes.failed()) {
    say(run.err, "can't read " + source.display_name() + reason(bytes.error()));
    return kFileError;  // the group, abandoned, removes every new file
  }
  const struct stat& opened = source.identity();
  if (S_ISREG(opened.st_mode) && bytes.ended_before(static_cast<std::uint64_t>(opened.st_size))) {
    say(run.err, "can't read " + source.display_name() + ": it was cut short while it was read");
    return kFileError;
  }
  if (!finish_outputs(run, outputs)) return kFileError;
  if (!group.commit()) {
    say(run.err, "can't write " + group.failed_name() + reason(group.error()));
    return kFileError;
  }
  int status = kOk;
  if (!accepted || diagnostics.syntax_errors() > 0) status = worse(status, kSourceFaulty);
  if (check && check->reported() > 0) status = worse(status, kBarsDoNotFit);
  // Every output is in place: memory running out from here on loses only
  // lines about them, never the status they earned.
  try {
    std::string written_names;
    for (auto& each : outputs) {
      const Output& output = *each;
      if (!output.file.is_standard_output()) run.written.push_back(output.request.name);
      written_names += (written_names.empty() ? "" : ", ") + output.shown();
      if (!run.options.quiet) {
        const std::string details = output.writer->details();
        run.err.write(
            "wrote " + output.shown() + " (" + nuvor::file_size_text(output.file.bytes()) + ", " +
            std::to_string(summary.bars()) + (summary.bars() == 1 ? " bar, " : " bars, ") +
            nuvor::playing_time_text(summary.seconds()) + (details.empty() ? "" : "; " + details) +
            ")\n");
      }
      // A long piano roll goes on in numbered pictures beside the first.
      for (const nuvor::WrittenFile& further : output.writer->further_files()) {
        run.written.push_back(further.name);
        if (!run.options.quiet) {
          run.err.write("wrote " + further.name + " (" + nuvor::file_size_text(further.bytes) +
                        ", the piano roll continued)\n");
        }
      }
    }
    if (!accepted || diagnostics.syntax_errors() > 0) {
      diagnostics.error(diagnostics.last_report_place(),
                        nuvor::faulty_source_note(accepted, written_names, outputs.size()));
    }
  } catch (const std::bad_alloc&) {
  }
  run.err.flush();
  return status;
}

// As compilers do: auto colours only a terminal that can show colour, and
// NO_COLOR (set and not empty) turns it off; always and never decide alone.
bool colour_messages(nuvor::ColorMode mode) {
  switch (mode) {
    case nuvor::ColorMode::kAlways:
      return true;
    case nuvor::ColorMode::kNever:
      return false;
    case nuvor::ColorMode::kAuto:
      break;
  }
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::string_view(term) == "dumb") return false;
  return ::isatty(STDERR_FILENO) == 1;
}

// The run once the descriptors and signals are set up: the status it ends
// with, before standard output and standard error are checked.
int run_all(int argc, char** argv, nuvor::TextWriter& out, nuvor::TextWriter& err) {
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

  // A wrong instrument is a wrong command line, found before anything is read.
  if (!options.audio.instrument.empty() && !instrument_program(options.audio.instrument)) {
    say(err, "unknown instrument " + options.audio.instrument +
                 ": give a General MIDI program 1 to 128 or its name, such as flute or "
                 "\"acoustic grand piano\"");
    err.write("Try 'nvs2mid --help'.\n");
    return kUsageError;
  }
  Run run{options, whole_ticks, colour_messages(options.color), {}, {}, err};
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

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened, so that none becomes the console.
  if (!nuvor::open_missing_standard_descriptors()) return kFileError;
  nuvor::remove_files_on_interrupt();

  // nvs2mid's own text ends its lines with a line feed alone, as the tools
  // that read compiler messages expect.
  nuvor::FdSink stdout_fd(STDOUT_FILENO);
  nuvor::FdSink stderr_fd(STDERR_FILENO);
  nuvor::LineFeedSink stdout_sink(stdout_fd);
  nuvor::LineFeedSink stderr_sink(stderr_fd);
  nuvor::TextWriter out(stdout_sink);
  nuvor::TextWriter err(stderr_sink);
  int status = kFileError;
  try {
    status = run_all(argc, argv, out, err);
  } catch (const std::bad_alloc&) {
    // Every new file of the run is removed by now; the old ones stand.
    constexpr std::string_view kOutOfMemory = "nvs2mid: out of memory\n";
    err.flush();
    if (::write(STDERR_FILENO, kOutOfMemory.data(), kOutOfMemory.size()) < 0) return kFileError;
    return kFileError;
  }
  // Text that did not reach standard output or standard error is lost work.
  out.flush();
  err.flush();
  if (out.failed() || err.failed()) return worse(status, kFileError);
  return status;
}
