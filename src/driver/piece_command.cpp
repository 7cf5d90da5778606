/*
 * Turns a piece file into one MIDI file, stopping at the first stage that fails with a message and
 * an exit status. The piece file is read whole and parsed, then the output name is compared with
 * the inputs. Only after that is the output opened, since opening truncates it. write_piece_midi
 * gets the parts through FileSources, and its outcome picks the final message and status.
 */
#include "driver/piece_command.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "driver/piece_file.hpp"
#include "driver/piece_midi.hpp"
#include "io/byte_io.hpp"
#include "io/file_identity.hpp"
#include "io/patchable_sink.hpp"

namespace nuvor {

namespace {

constexpr int kOk = 0;
constexpr int kFileError = 1;
constexpr int kPieceError = 2;
// A piece file names a few parts; anything longer is not one.
constexpr std::size_t kMostPieceFileBytes = 1 << 20;

bool regular_file(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> read_small_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  FdSource source(fd);
  std::string text;
  char buffer[4096];
  // A read of 0 bytes ends the loop at the end of the file or after a failure; failed() below
  // tells the two apart.
  while (const std::size_t n = source.read(buffer, sizeof buffer)) {
    text.append(buffer, n);
    // Checked after each block, so the text passes the limit of 1048576 bytes by at most 4096
    // before reading stops.
    if (text.size() > kMostPieceFileBytes) break;
  }
  ::close(fd);
  if (source.failed() || text.size() > kMostPieceFileBytes) return std::nullopt;
  return text;
}

// Each part's source as a file, opened in turn.
class FileSources final : public PartSources {
 public:
  ~FileSources() override { close(); }
  // The returned source stays owned by this object and is valid only until the next open or close.
  // Null means the part's file could not be opened.
  ByteSource* open(const PiecePart& part) override {
    close();
    fd_ = ::open(part.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return nullptr;
    source_ = std::make_unique<FdSource>(fd_);
    return source_.get();
  }
  bool close() override {
    // The failure state is taken before reset destroys the source that holds it. With nothing open
    // the result is true, so a repeated close does no harm.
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

// True (with a message) when the MIDI file would replace the piece file or a part.
bool would_replace_an_input(const std::string& midi, const std::string& piece_file,
                            const Piece& piece, TextWriter& err) {
  struct stat info;
  if (::stat(piece_file.c_str(), &info) == 0 && names_file(midi, info)) {
    err.write("nvs2mid: won't overwrite the piece file " + piece_file + "\n");
    return true;
  }
  for (const PiecePart& part : piece.parts) {
    if (::stat(part.path.c_str(), &info) == 0 && names_file(midi, info)) {
      err.write("nvs2mid: won't overwrite the source " + part.path + "\n");
      return true;
    }
  }
  return false;
}

}  // namespace

int run_piece(const PieceRequest& request, TextWriter& out, TextWriter& err) {
  struct stat info;
  std::optional<std::string> text;
  // The file type is checked before opening, because a read-only open of a pipe would wait for a
  // writer.
  if (regular_file(request.piece_file, info)) text = read_small_file(request.piece_file);
  if (!text) {
    err.write("nvs2mid: can't open " + request.piece_file + " for input\n");
    return kFileError;
  }
  const PieceFileResult parsed =
      parse_piece_file(*text, request.piece_file, [](const std::string& path) {
        struct stat source;
        return regular_file(path, source);
      });
  if (!parsed.ok()) {
    for (const std::string& error : parsed.errors) err.write(error + "\n");
    return kPieceError;
  }
  if (would_replace_an_input(request.midi_file, request.piece_file, parsed.piece, err)) {
    return kFileError;
  }
  const int fd = ::open(request.midi_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    err.write("nvs2mid: can't open " + request.midi_file + " for output\n");
    return kFileError;
  }
  FdPatchableSink midi(fd);
  FileSources sources;
  PieceMidiSettings settings;
  settings.whole_ticks = request.whole_ticks;
  settings.check_bars = request.check_bars;
  const PieceMidiOutcome outcome = write_piece_midi(parsed.piece, sources, midi, out, settings);
  out.flush();
  // Closed before the outcome is looked at, so that every branch below releases the descriptor.
  // The result matters only for kWritten: a failed close then leaves the switch and ends in the
  // same message as kWriteFailed.
  const bool closed = ::close(fd) == 0;
  switch (outcome.status) {
    case PieceMidiStatus::kWritten:
      if (closed) return kOk;
      break;
    case PieceMidiStatus::kSourceUnreadable:
      err.write("nvs2mid: can't read " + parsed.piece.parts[outcome.part].path + "\n");
      return kFileError;
    case PieceMidiStatus::kTrackTooLong:
      err.write("nvs2mid: " + parsed.piece.parts[outcome.part].path +
                " is too long for one MIDI track\n");
      return kFileError;
    case PieceMidiStatus::kWriteFailed:
      break;
  }
  err.write("nvs2mid: can't write " + request.midi_file + "\n");
  return kFileError;
}

}  // namespace nuvor
