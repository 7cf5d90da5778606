/*
 * Loads a piece file in stages: a bounded read, the parse, the check of where its sources lie, and
 * then the checks that read the sources for form bars and voice lengths. The first stage with a
 * mistake to report ends the load. The loaded piece goes on to the writers of the MIDI file,
 * score, roll, events and page, each call with a `FileSources` of its own that holds at most one
 * source open. The MIDI file is built in a temporary file by `assemble`, after which `copy_to` can
 * send it to several outputs.
 */
#include "piece/piece_command.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "compile/compile.hpp"
#include "io/patchable_sink.hpp"
#include "io/printable_text.hpp"
#include "io/unnamed_file.hpp"
#include "piece/form_bars_check.hpp"
#include "piece/part_places.hpp"
#include "piece/piece_events.hpp"
#include "piece/piece_page.hpp"
#include "piece/piece_roll.hpp"
#include "piece/piece_score.hpp"
#include "piece/voice_lengths_check.hpp"
#include "piece/voice_merge.hpp"

namespace nuvor {

namespace {

constexpr int kFileError = 1;
constexpr int kPieceError = 2;
// A piece file names a few parts; anything longer is not one.
constexpr std::size_t kMostPieceFileBytes = 1 << 20;

// `stat` follows symbolic links, so a link to a regular file counts as one.
bool regular_file(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The piece file's text, or nothing with the reason in `problem`. The
// kind of file is checked on the descriptor, opened without waiting, so
// that a FIFO or a device is refused rather than waited on.
std::optional<std::string> read_small_file(const std::string& path, std::string& problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  FdSource source(fd);
  std::string text;
  char buffer[4096];
  while (const std::size_t n = source.read(buffer, sizeof buffer)) {
    text.append(buffer, n);
    // A file of exactly 1,048,576 bytes passes. One byte more ends the loop here and is refused
    // below, so at most one buffer beyond the limit is held.
    if (text.size() > kMostPieceFileBytes) break;
  }
  ::close(fd);
  // `read` returns an unsigned count, and 0 ends the loop, so a failed read has to be told from
  // the end of the file here.
  if (source.failed()) {
    problem = std::strerror(source.error());
    return std::nullopt;
  }
  if (text.size() > kMostPieceFileBytes) {
    problem = "a piece file holds at most 1 MiB";
    return std::nullopt;
  }
  return text;
}

// Each part's source as a file, opened in turn.
class FileSources final : public PartSources {
 public:
  ~FileSources() override { close(); }
  ByteSource* open(const PiecePart& part) override {
    // Ends the source opened before, so a pointer returned earlier is no longer valid. The result
    // is dropped: a caller that wants to know of a failed read has to call `close` itself first.
    close();
    fd_ = ::open(part.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return nullptr;
    source_ = std::make_unique<FdSource>(fd_);
    return source_.get();
  }
  bool close() override {
    // Asked before the reset, since the source holds the failure. With nothing open the answer is
    // true, so a second call changes nothing.
    const bool ok = source_ == nullptr || !source_->failed();
    source_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return ok;
  }

 private:
  int fd_ = -1;
  std::unique_ptr<FdSource> source_;
};

}  // namespace

std::optional<Piece> load_piece(const std::string& piece_file, TextWriter& err, int& status,
                                const std::vector<std::string>& allowed_folders) {
  std::string problem;
  const std::optional<std::string> text = read_small_file(piece_file, problem);
  if (!text) {
    err.write("nvs2mid: can't open " + printable(piece_file) + " for input: " + problem + "\n");
    status = kFileError;
    return std::nullopt;
  }
  // The parser touches no files itself; this callback lets it report a missing source on the line
  // that names it.
  PieceFileResult parsed = parse_piece_file(*text, piece_file, [](const std::string& path) {
    struct stat source;
    return regular_file(path, source);
  });
  // Every file a part reads: its source, its voices' and its sections'.
  std::map<int, std::string> refusals;  // by line, one each
  for (const PiecePart& part : parsed.piece.parts) {
    for (const PiecePart* voice : voices_of(part)) {
      if (std::string refused = part_place_problem(voice->path, piece_file, allowed_folders);
          !refused.empty()) {
        // Keeps the first refusal of a line, so several turns with the same line number give one
        // message. The map also puts the messages in line order.
        refusals.try_emplace(voice->line, std::move(refused));
      }
      for (const FormTurn& turn : voice->form) {
        // A turn that reads the voice's own source was already checked above.
        if (std::string refused = part_place_problem(turn.path, piece_file, allowed_folders);
            !refused.empty() && turn.path != voice->path) {
          refusals.try_emplace(turn.line, std::move(refused));
        }
      }
    }
  }
  if (parsed.ok()) {
    for (auto& [line, refused] : refusals) {
      parsed.errors.push_back(piece_file + ":" + std::to_string(line) + ": " + refused);
    }
  }
  if (!parsed.ok()) {
    for (const std::string& error : parsed.errors) err.write(printable(error) + "\n");
    status = kPieceError;
    return std::nullopt;
  }
  FileSources sources;
  std::vector<std::string> errors;
  // These checks are handed the sources to open, so the places of all paths have to be settled
  // before this point.
  check_form_bars(parsed.piece, piece_file, sources, errors);
  if (errors.empty()) {
    check_voice_lengths(parsed.piece, piece_file, CompileSettings{}.whole_ticks, sources, errors);
  }
  if (!errors.empty()) {
    status = kPieceError;
    for (const std::string& error : errors) {
      // The checks hand back plain text, so this prefix is what tells an unreadable file from a
      // mistake in the piece: rewording it there changes the status here. Among several errors one
      // unreadable file is enough for status 1, and later errors don't set it back.
      const bool unreadable = error.starts_with("can't read ");
      if (unreadable) status = kFileError;
      err.write((unreadable ? "nvs2mid: " : "") + error + "\n");
    }
    return std::nullopt;
  }
  return std::move(parsed.piece);
}

// A path that can't be examined is left out, and a file that several parts read appears several
// times.
std::vector<struct stat> piece_inputs(const std::string& piece_file, const Piece& piece) {
  std::vector<struct stat> inputs;
  struct stat info;
  if (::stat(piece_file.c_str(), &info) == 0) inputs.push_back(info);
  for (const PiecePart& part : piece.parts) {
    for (const PiecePart* voice : voices_of(part)) {
      if (::stat(voice->path.c_str(), &info) == 0) inputs.push_back(info);
      for (const FormTurn& turn : voice->form) {
        if (turn.path != voice->path && ::stat(turn.path.c_str(), &info) == 0) {
          inputs.push_back(info);
        }
      }
    }
  }
  return inputs;
}

AssembledPiece::~AssembledPiece() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string AssembledPiece::assemble(const Piece& piece, TextWriter& reports,
                                     const PieceMidiSettings& settings) {
  file_ = open_unnamed_stream();  // gone when closed
  if (file_ == nullptr) return "can't make a temporary file for the MIDI file";
  // The sink works on the descriptor and `copy_to` reads from it too, so the stream's own buffer
  // holds nothing that would need a flush.
  FdPatchableSink midi(fileno(file_));
  FileSources sources;
  outcome_ = write_piece_midi(piece, sources, midi, reports, settings);
  switch (outcome_.status) {
    case PieceMidiStatus::kWritten:
      return {};
    case PieceMidiStatus::kSourceUnreadable:
      return "can't read " + piece.parts[outcome_.part].path;
    case PieceMidiStatus::kTrackTooLong:
      return piece.parts[outcome_.part].path + ": the part is too long for one MIDI track";
    case PieceMidiStatus::kWriteFailed:
      break;
  }
  return "can't write the temporary MIDI file";
}

bool AssembledPiece::copy_to(ByteSink& out) const {
  if (file_ == nullptr) return false;
  char buffer[64 * 1024];
  off_t offset = 0;
  for (;;) {
    // `pread` takes its own offset and leaves the file's position alone, so the copy can be
    // repeated for each output and does not disturb a reader that uses `fd()`.
    const ssize_t n = ::pread(fileno(file_), buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!out.write(buffer, static_cast<std::size_t>(n))) return false;
    offset += n;
  }
}

std::string write_piece_score_file(const Piece& piece, ByteSink& out, TextWriter& warnings,
                                   std::int16_t whole_ticks, const PieceSection& section) {
  // Its destructor closes a source that an early return leaves open.
  FileSources sources;
  return write_piece_score(piece, sources, out, warnings, whole_ticks, section);
}

std::string write_piece_roll_file(const Piece& piece, RollPictures& pictures, TextWriter& warnings,
                                  std::int16_t whole_ticks, const PieceSection& section) {
  FileSources sources;
  return write_piece_roll(piece, sources, pictures, warnings, whole_ticks, section);
}

std::string write_piece_events_file(const Piece& piece, ByteSink& out, std::int16_t whole_ticks,
                                    const PieceSection& section) {
  FileSources sources;
  TextWriter text(out);
  return write_piece_events(piece, sources, text, whole_ticks, section);
}

std::string write_piece_page_file(const Piece& piece, ByteSink& out, TextWriter& warnings,
                                  std::int16_t whole_ticks, const PieceSection& section) {
  FileSources sources;
  TextWriter text(out);
  return write_piece_page(piece, sources, text, warnings, whole_ticks, section);
}

}  // namespace nuvor
