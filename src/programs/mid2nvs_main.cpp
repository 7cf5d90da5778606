// mid2nvs: turns a MIDI file into sources: one source for a file of one
// voice, or a piece file and a source per part for several. This file only
// handles the command line, the files and the exit status; the import
// itself is src/formats/midi_import/midi_import.hpp.
//
// The import runs twice: once writing nothing, to learn the parts (and so
// the names), then into the outputs, which replace old files together only
// once all are complete (driver/output_file.hpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "events/piece_summary.hpp"
#include "formats/midi_import/midi_import.hpp"
#include "formats/midi_import/piece_writer.hpp"
#include "io/byte_io.hpp"
#include "io/interrupt_cleanup.hpp"
#include "io/output_file.hpp"
#include "io/output_group.hpp"
#include "io/standard_descriptors.hpp"

namespace {

// main() returns these. kUsageError can also come after the MIDI file was read: a -o name for a
// single source is refused once the survey shows that the music needs a piece.
enum Status : int {
  kOk = 0,
  kFileError = 1,    // a file could not be read or written, or was not replaced
  kUsageError = 2,   // the command line is wrong; nothing was written
  kNotImported = 3,  // the MIDI file is damaged or of a kind not read; nothing was written
};

// The options here are those parse() accepts and the exit numbers are those of Status; a change
// there needs the same change in this text.
constexpr std::string_view kUsageText =
    "Usage: mid2nvs [options] FILE.mid\n"
    "Writes the music of a Standard MIDI File (format 0 or 1) as NUVOR sources: for\n"
    "one voice the source FILE.NVS, for several the piece file FILE.piece with a\n"
    "source per part (FILE-1.NVS, FILE-2.NVS, ...), next to FILE.mid.\n"
    "  -o NAME        write NAME instead: a name ending in .piece writes a piece,\n"
    "                 any other name one source (only for a file of one voice)\n"
    "  --grid N       put the notes on a grid of N-th notes (4, 8, 16, 32, ...), as\n"
    "                 for a file played in; without it, a file already on the\n"
    "                 notation's ticks is read exactly and any other is put on\n"
    "                 sixteenths (or 32nds) and triplets as its notes suggest\n"
    "  --triplets     with --grid: each beat may take thirds of the beat instead\n"
    "  --force        replace existing files that mid2nvs did not write\n"
    "  -q, --quiet    don't name each file written\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "A file that exists is replaced only when mid2nvs wrote it (or with --force);\n"
    "the MIDI file is never replaced.\n"
    "Exit status:\n"
    "  0  every file was written\n"
    "  1  a file could not be read or written, or an existing file was not replaced\n"
    "  2  the command line is wrong; nothing was written\n"
    "  3  the MIDI file is damaged, of a kind not read, or holds no notes; nothing\n"
    "     was written\n";
constexpr std::string_view kVersionText = "mid2nvs (NUVOR) 0.9\n";
// A MIDI file larger than this is refused rather than read into memory.
constexpr std::size_t kLargestFile = std::size_t{1} << 30;

// Builds the whole line first and hands it to one write() on descriptor 2, so prefix, text and
// line end go out together. The result is dropped: a message that can't be written does not change
// the exit status.
void say(std::string_view text) {
  std::string line = "mid2nvs: ";
  line += text;
  line += '\n';
  [[maybe_unused]] const ssize_t n = ::write(2, line.data(), line.size());
}

// An empty name and a grid of 0 mean "not given". parse() refuses --grid 0, so a typed value can't
// be mistaken for that.
struct Options {
  std::string input;
  std::string output;
  int grid = 0;
  bool triplets = false;
  bool force = false;
  bool quiet = false;
};

// 0 to go on, or the status to end with.
int parse(int argc, char** argv, Options& options) {
  // Words are read from left to right and the first wrong one ends the run. --help therefore
  // prints its text only when nothing before it was refused, and words after it are not looked at.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next word as the option's value and moves i past it, so the loop doesn't read it
    // again as an option or a file. The word is taken whatever it starts with: "-o -x" names the
    // output "-x". At the end of the line it says what is missing and returns null.
    auto value = [&](std::string_view what) -> const char* {
      if (i + 1 >= argc) {
        say(std::string(arg) + " needs " + std::string(what));
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help") {
      [[maybe_unused]] const ssize_t n = ::write(1, kUsageText.data(), kUsageText.size());
      // Negative means that the text was printed and the run is over; main() turns it into kOk. It
      // can't be 0, which means "go on".
      return -1;
    } else if (arg == "--version") {
      [[maybe_unused]] const ssize_t n = ::write(1, kVersionText.data(), kVersionText.size());
      return -1;
    } else if (arg == "-o") {
      const char* name = value("a file name");
      if (name == nullptr) return kUsageError;
      if (!options.output.empty()) {
        say("-o is given twice");
        return kUsageError;
      }
      options.output = name;
    } else if (arg == "--grid") {
      const char* text = value("a length number such as 16");
      if (text == nullptr) return kUsageError;
      const std::string_view number = text;
      int grid = 0;
      const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), grid);
      // The number must fill the whole word: "16x" is refused because from_chars stops at the x,
      // and "" and "+16" because it finds no number there.
      if (error != std::errc{} || end != number.data() + number.size() || grid < 1 || grid > 192) {
        say("--grid takes a length number from 1 to 192 (16: sixteenths), not \"" +
            std::string(number) + "\"");
        return kUsageError;
      }
      options.grid = grid;
    } else if (arg == "--triplets") {
      options.triplets = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" doesn't come here: it is taken as a file of that name, not as standard input.
      say("unknown option " + std::string(arg) + " (mid2nvs --help lists them)");
      return kUsageError;
    } else if (!options.input.empty()) {
      say("one MIDI file at a time (" + options.input + " and " + std::string(arg) + ")");
      return kUsageError;
    } else {
      options.input = arg;
    }
  }
  if (options.input.empty()) {
    say("no MIDI file named (mid2nvs --help tells how)");
    return kUsageError;
  }
  // Checked after the loop, so that --triplets may stand before --grid.
  if (options.triplets && options.grid == 0) {
    say("--triplets goes with --grid (without a grid, triplets are found anyway)");
    return kUsageError;
  }
  return 0;
}

// Reads as many bytes as the file had when it was opened; what is added later is left out. `info`
// comes from the open descriptor, so it describes the file really read, and main() hands it to the
// check of the output names. On false the reason has been said and `bytes` may be partly filled.
bool read_file(const std::string& name, std::vector<unsigned char>& bytes, struct stat& info) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    say("can't read " + name + ": " + std::strerror(errno));
    return false;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    say("can't read " + name + ": not a regular file");
    ::close(fd);
    return false;
  }
  // Compared before the resize, so a file that is too large costs no memory. Exactly 1 GiB still
  // passes.
  if (static_cast<std::uint64_t>(info.st_size) > kLargestFile) {
    say(name + " is larger than the 1 GiB a MIDI file may be here");
    ::close(fd);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  // read() may give less than was asked, so the loop goes on from `got`. A call broken off by a
  // signal is repeated; 0 here means the file shrank after fstat(). An empty file skips the loop
  // and gives an empty vector.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      say("can't read " + name + ": " + (n < 0 ? std::strerror(errno) : "it was cut short"));
      ::close(fd);
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return true;
}

// Setting bit 0x20 turns ASCII capitals into small letters, so "SONG.PIECE" ends with ".piece"
// too.
bool ends_with(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char a = text[text.size() - end.size() + i];
    const char b = end[i];
    if ((a | 0x20) != (b | 0x20)) return false;
  }
  return true;
}

// Cuts at the last dot unless that dot belongs to a folder: "a.b/song.mid" gives "a.b/song", and
// "a.b/song" comes back unchanged.
std::string stem_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

std::string base_name(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Tells from a file's first bytes whether it is a source written by an import: a quotation mark,
// then the mark that main() also puts at the start of settings.header. The size is tested first
// because head[0] and substr(1) need something to read.
bool source_head(std::string_view head) {
  return head.size() > 1 && head[0] == '"' &&
         head.substr(1).starts_with(nuvor::import::kSourceMark);
}
bool piece_head(std::string_view head) {
  return head.starts_with(nuvor::import::kPieceMark);
}

// The dry run's sinks: they drop everything.
class DroppingOutputs final : public nuvor::import::PartOutputs {
 public:
  // The parts can share one sink because nothing written to it is kept.
  nuvor::ByteSink& open_part(int, const nuvor::import::PartInfo&) override { return sink_; }

 private:
  nuvor::NullSink sink_;
};

// Gives part `index` the file at the same position, without a range check: main() must have opened
// a file for each part, in the survey's order, before the import starts. The vector is held by
// reference and has to outlive this object.
class FileOutputs final : public nuvor::import::PartOutputs {
 public:
  explicit FileOutputs(std::vector<std::unique_ptr<nuvor::OutputFile>>& files) : files_(files) {}
  nuvor::ByteSink& open_part(int index, const nuvor::import::PartInfo&) override {
    return *files_[static_cast<std::size_t>(index)];
  }

 private:
  std::vector<std::unique_ptr<nuvor::OutputFile>>& files_;
};

// Used for the second import. The first one collects its warnings in an object that is not
// printed, so the user doesn't see them twice.
class PrintedMessages final : public nuvor::import::ImportMessages {
 public:
  void warn(std::string_view part, std::int64_t bar, std::string_view what) override {
    std::string line = nuvor::import::warning_line(part, bar, what);
    line.pop_back();  // say() ends the line
    say(line);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Has to come before a file is opened: open() takes the lowest free number, so with descriptor 2
  // closed an output could become 2 and receive the messages of say().
  if (!nuvor::open_missing_standard_descriptors()) return kFileError;
  nuvor::remove_files_on_interrupt();
  Options options;
  if (const int status = parse(argc, argv, options); status != 0) return status < 0 ? kOk : status;

  std::vector<unsigned char> bytes;
  struct stat input_info {};
  if (!read_file(options.input, bytes, input_info)) return kFileError;

  nuvor::import::ImportSettings settings;
  settings.grid = options.grid;
  settings.triplets = options.triplets;
  settings.header = std::string(nuvor::import::kSourceMark) + " from " + base_name(options.input);
  DroppingOutputs dropping;
  nuvor::import::CollectedMessages quiet;
  // Damaged files and files without notes are found here, before an output name is checked or
  // opened, which is why both messages can say that nothing was written.
  const nuvor::import::ImportResult survey =
      nuvor::import::import_midi(bytes, settings, dropping, quiet);
  if (!survey.error.empty()) {
    say(options.input + ": " + survey.error + "; nothing written");
    return kNotImported;
  }
  if (survey.parts.empty()) {
    say(options.input + ": the file holds no notes; nothing written");
    return kNotImported;
  }
  // The ticks are known only after the survey, so this line reaches just the second import. With
  // 384 ticks the header gains "written for DEV=384"; with 192 it stays as it was.
  if (survey.whole_ticks != 192) {
    settings.header += "\nwritten for DEV=" + std::to_string(survey.whole_ticks) +
                       " (ticks per whole note), at which it plays the file's ticks exactly";
  }

  const auto& part = survey.parts.front();
  // A single source will do only for one part on channel 0 whose program, volume and pan are all
  // negative. One part with volume 0 already needs a piece.
  const bool plain_voice = survey.parts.size() == 1 && part.channel == 0 && part.program < 0 &&
                           part.volume < 0 && part.pan < 0;
  bool as_piece = !plain_voice;
  std::string first_name = options.output;
  if (!first_name.empty()) {
    // A name given with -o decides the kind. A plain voice may be written as a piece, but music
    // that needs a piece is refused under another ending instead of losing voices or settings.
    as_piece = ends_with(first_name, ".piece");
    if (!as_piece && !plain_voice) {
      say(options.input + " holds " + std::to_string(survey.parts.size()) +
          " voices or an instrument of its own: name a .piece file with -o");
      return kUsageError;
    }
  } else {
    // stem_of() keeps the folder, so "tunes/song.mid" becomes "tunes/song.piece" or
    // "tunes/song.NVS".
    first_name = stem_of(options.input) + (as_piece ? ".piece" : ".NVS");
  }
  // The order matters below: entry i belongs to part i in `files` and result.parts alike, and a
  // piece has one entry more at the end.
  std::vector<std::string> names;  // the sources, then the piece file
  std::vector<std::string> in_piece;
  if (as_piece) {
    const std::string stem = stem_of(first_name);
    for (std::size_t i = 0; i < survey.parts.size(); ++i) {
      // With "-o out/tune.piece" and two parts this gives out/tune-1.NVS and out/tune-2.NVS. The
      // piece file lists them as tune-1.NVS and tune-2.NVS, without the folder, since they stand
      // beside it.
      names.push_back(stem + "-" + std::to_string(i + 1) + ".NVS");
      in_piece.push_back(base_name(names.back()));
    }
  }
  names.push_back(first_name);

  const nuvor::FileMark source_format{"NUVOR source", &source_head};
  const nuvor::FileMark piece_format{"piece file", &piece_head};
  const struct stat sources[] = {input_info};
  // Goes through all names before the first is opened, so a refusal of the last one comes before
  // work on the others has begun.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool is_piece = as_piece && i + 1 == names.size();
    const std::string refusal = nuvor::output_refusal(
        names[i], is_piece ? piece_format : source_format, options.force, sources, "mid2nvs");
    if (!refusal.empty()) {
      say(refusal);
      return kFileError;
    }
  }

  // Declared before `files`, so it is destroyed after them. The returns below that come before
  // commit() leave the old files in place.
  nuvor::OutputGroup group;
  std::vector<std::unique_ptr<nuvor::OutputFile>> files;
  for (const std::string& name : names) {
    files.push_back(std::make_unique<nuvor::OutputFile>());
    if (!files.back()->open(group, name)) {
      say("can't write " + name + ": " + std::strerror(files.back()->error()));
      return kFileError;
    }
  }
  FileOutputs outputs(files);
  PrintedMessages messages;
  // Reads the same bytes with the same grid as the survey, so the part numbers match the files
  // opened above.
  const nuvor::import::ImportResult result =
      nuvor::import::import_midi(bytes, settings, outputs, messages);
  bool failed = result.write_failed;
  if (as_piece) {
    // Written after the import because it needs the parts and the title found there. Without a
    // title, "tunes/song.mid" is called "song".
    const std::string text = nuvor::import::piece_file_text(
        base_name(options.input),
        result.piece_name.empty() ? base_name(stem_of(options.input)) : result.piece_name,
        result.parts, in_piece);
    if (!files.back()->write(text.data(), text.size())) failed = true;
  }
  // Each file must finish without error before commit(), so that an error that shows up late still
  // keeps the whole set from being replaced. After an earlier failure the loop is skipped.
  for (std::size_t i = 0; i < files.size() && !failed; ++i) {
    if (!files[i]->finish()) {
      say("can't write " + names[i] + ": " + std::strerror(files[i]->error()));
      return kFileError;
    }
  }
  if (failed) {
    // Looks for the first file that holds an error, so the message can name it and its cause; the
    // general line below is for a failure that no file accounts for.
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (files[i]->error() != 0) {
        say("can't write " + names[i] + ": " + std::strerror(files[i]->error()));
        return kFileError;
      }
    }
    say("can't write the outputs");
    return kFileError;
  }
  if (!group.commit()) {
    say("can't put " + group.failed_name() + " in place: " + std::strerror(group.error()));
    return kFileError;
  }
  if (!options.quiet) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool is_piece = as_piece && i + 1 == names.size();
      std::string line = "wrote " + names[i] + " (" + nuvor::file_size_text(files[i]->bytes());
      if (is_piece) {
        line += ", " + std::to_string(result.parts.size()) + " parts, " +
                std::to_string(result.notes) + " notes";
      } else {
        // parts[i] exists here: the one entry without a part, the piece file at the end, took the
        // other branch.
        line += ", " + result.parts[i].name;
      }
      line += ")";
      say(line);
    }
  }
  return kOk;
}
