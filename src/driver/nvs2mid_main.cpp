// nvs2mid: compiles one source file into a Standard MIDI File, and on request
// a piano roll and a bar check. This file only handles the command line, the
// files, the environment and the exit status; the writers live in the core.
//
// The source is compiled twice: the first pass measures (the MIDI track's
// length, which the file header must give first, and the piano roll's extent),
// the second writes. Both passes see the same bytes, so they agree; memory
// stays the same whatever the length of the piece.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "driver/command_line.hpp"
#include "driver/compile.hpp"
#include "driver/roll_files.hpp"
#include "io/byte_io.hpp"
#include "io/file_identity.hpp"
#include "io/text_writer.hpp"
#include "output/bar_check.hpp"
#include "output/fanout_sink.hpp"
#include "output/midi_writer.hpp"
#include "output/piano_roll_writer.hpp"

namespace {

constexpr int kOk = 0;
constexpr int kFileError = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsageText =
    "Usage: nvs2mid SOURCE [OUTPUT] [--svg FILE] [--check]\n"
    "Compiles SOURCE (\".NVS\" is appended when the name has no '.') into a MIDI file,\n"
    "OUTPUT, or SOURCE up to its first '.' followed by \".mid\".\n"
    "  --svg FILE   also write a piano roll of the piece as an SVG picture\n"
    "  --check      report every bar whose ticks differ from the last time signature\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "DEV sets the ticks per whole note as for nuvor (192 when unset).\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 wrong command line.\n";
constexpr std::string_view kVersionText = "nvs2mid (NUVOR) 0.9\n";

struct Arguments {
  const char* source = nullptr;
  const char* output = nullptr;
  const char* svg = nullptr;
  bool check = false;
  bool help = false;
  bool version = false;
};

// Returns an empty text when the arguments make sense, else what is wrong.
std::string parse_arguments(int argc, char** argv, Arguments& args) {
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_end = true;
      } else if (arg == "-h" || arg == "--help") {
        args.help = true;
      } else if (arg == "--version") {
        args.version = true;
      } else if (arg == "--check") {
        args.check = true;
      } else if (arg == "--svg") {
        if (i + 1 == argc) return "--svg needs a file name";
        args.svg = argv[++i];
      } else if (arg.starts_with("--svg=") && arg.size() > 6) {
        args.svg = argv[i] + 6;
      } else {
        return "unknown option " + std::string(arg);
      }
    } else if (args.source == nullptr) {
      args.source = argv[i];
    } else if (args.output == nullptr) {
      args.output = argv[i];
    } else {
      return "too many names: " + std::string(arg);
    }
  }
  if (args.source == nullptr && !args.help && !args.version) return "no source named";
  return {};
}

class Files {
 public:
  ~Files() {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  int& operator[](int i) { return fds_[i]; }

 private:
  int fds_[3] = {-1, -1, -1};
};

}  // namespace

int main(int argc, char** argv) {
  nuvor::FdSink stdout_sink(STDOUT_FILENO);
  nuvor::FdSink stderr_sink(STDERR_FILENO);
  nuvor::TextWriter out(stdout_sink);
  nuvor::TextWriter err(stderr_sink);

  Arguments args;
  const std::string problem = parse_arguments(argc, argv, args);
  if (!problem.empty()) {
    err.write("nvs2mid: " + problem + "\n");
    err.write(kUsageText);
    return kUsageError;
  }
  if (args.help) {
    out.write(kUsageText);
    return kOk;
  }
  if (args.version) {
    out.write(kVersionText);
    return kOk;
  }

  const std::int16_t whole_ticks = nuvor::start_ticks(std::getenv("DEV"));
  if (whole_ticks <= 0) {
    err.write("nvs2mid: DEV gives ");
    err.write_int(whole_ticks);
    err.write(" ticks per whole note; a MIDI file needs a positive number\n");
    return kFileError;
  }

  enum { kSource, kMidi };
  Files files;
  const std::string input = nuvor::input_name(args.source);
  const std::string midi_name =
      args.output != nullptr ? std::string(args.output) : nuvor::derived_name(args.source, ".mid");
  const std::string svg_name = args.svg != nullptr ? std::string(args.svg) : std::string();

  struct stat source_info;
  files[kSource] = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (files[kSource] < 0 || ::fstat(files[kSource], &source_info) != 0 ||
      !S_ISREG(source_info.st_mode)) {
    err.write("nvs2mid: can't open " + input + " for input\n");
    return kFileError;
  }
  if (nuvor::names_file(midi_name, source_info) ||
      (!svg_name.empty() && nuvor::names_file(svg_name, source_info))) {
    err.write("nvs2mid: won't overwrite the source " + input + "\n");
    return kFileError;
  }
  if (!svg_name.empty() && svg_name == midi_name) {
    err.write("nvs2mid: the MIDI file and the piano roll can't both be " + midi_name + "\n");
    return kUsageError;
  }

  nuvor::CompileSettings settings;
  settings.whole_ticks = whole_ticks;

  // First pass: measure, quietly.
  nuvor::NullSink null_sink;
  auto quiet = std::make_unique<nuvor::TextWriter>(null_sink);
  nuvor::PieceExtent extent;
  std::uint64_t track_bytes = 0;
  {
    nuvor::FdSource source(files[kSource]);
    auto midi = std::make_unique<nuvor::MidiTrackWriter>(null_sink, *quiet, whole_ticks);
    nuvor::FanoutSink both{midi.get(), &extent};
    nuvor::compile(source, both, *quiet, settings);
    midi->finish();
    track_bytes = midi->track_bytes();
    if (source.failed()) {
      err.write("nvs2mid: can't read " + input + "\n");
      return kFileError;
    }
  }
  if (track_bytes > 0xFFFFFFFFu) {
    err.write("nvs2mid: the piece is too long for one MIDI track\n");
    return kFileError;
  }
  if (::lseek(files[kSource], 0, SEEK_SET) != 0) {
    err.write("nvs2mid: can't read " + input + " a second time\n");
    return kFileError;
  }

  files[kMidi] = ::open(midi_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (files[kMidi] < 0) {
    err.write("nvs2mid: can't open " + midi_name + " for output\n");
    return kFileError;
  }

  // Second pass: write.
  bool midi_ok = true;
  bool svg_ok = true;
  {
    nuvor::FdSource source(files[kSource]);
    nuvor::FdSink midi_sink(files[kMidi]);
    const auto head = nuvor::midi_file_head(nuvor::midi_timing(whole_ticks),
                                            static_cast<std::uint32_t>(track_bytes));
    midi_ok = midi_sink.write(head.data(), head.size());
    auto midi = std::make_unique<nuvor::MidiTrackWriter>(midi_sink, out, whole_ticks);

    // The piano roll: song.svg, and for a long piece song-2.svg and on.
    std::unique_ptr<nuvor::RollFiles> roll_files;
    std::unique_ptr<nuvor::PianoRollWriter> roll;
    if (!svg_name.empty()) {
      roll_files = std::make_unique<nuvor::RollFiles>(svg_name, source_info);
      roll = std::make_unique<nuvor::PianoRollWriter>(*roll_files, whole_ticks, extent);
    }
    std::unique_ptr<nuvor::BarCheck> check;
    if (args.check) check = std::make_unique<nuvor::BarCheck>(out, whole_ticks);

    nuvor::FanoutSink all{midi.get(), roll.get(), check.get()};
    nuvor::compile(source, all, out, settings);
    midi_ok = midi->finish() && midi_ok;
    if (midi->track_bytes() != track_bytes) {
      err.write("nvs2mid: " + input + " changed while it was read\n");
      midi_ok = false;
    }
    if (roll) {
      svg_ok = roll->finish();
      if (roll->cut_short()) {
        out.write("piano roll: the piece is longer than the picture shows\n");
      }
      if (!svg_ok) err.write("nvs2mid: " + roll_files->problem() + "\n");
    }
  }
  out.flush();
  if (::close(files[kMidi]) != 0) midi_ok = false;
  files[kMidi] = -1;
  if (!midi_ok) err.write("nvs2mid: can't write " + midi_name + "\n");
  return midi_ok && svg_ok ? kOk : kFileError;
}
