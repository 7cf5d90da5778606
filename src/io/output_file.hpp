// Where nvs2mid's outputs are checked, opened and written: the one place
// that decides whether a name may be written and that turns it into bytes
// on the disk (or on standard output, for "-").
//
// The outputs of one source are replaced together (io/output_group.hpp):
// each is written to a new file beside the old one, and all take their
// names at once when every one is complete. An output that is written in
// place (standard output, a pipe, a device) is first collected in an
// unnamed temporary file, so that every output can be gone back over (the
// MIDI file's head gives the track's length), and copied out at the end.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "io/byte_io.hpp"
#include "io/output_group.hpp"
#include "io/patchable_sink.hpp"
#include "io/standard_stream.hpp"

namespace nuvor {

// How a file of one format is told for one this program wrote, which may be
// replaced without --force: its name in messages ("MIDI file") and the check
// of its first bytes (at most kHeadBytes).
struct FileMark {
  std::string_view description;
  bool (*looks_like_ours)(std::string_view head) = nullptr;
};

// How much of an existing file the content checks look at.
inline constexpr std::size_t kHeadBytes = 512;

// Why `name` may not be written as `format`, or an empty text when it may.
// A source (any of `sources`) is never written; an existing regular file
// that is not empty and not what this program writes in that format is
// written only with `force`; a directory never. Devices and pipes are
// written as they are.
// `program` names the writer in the message.
std::string output_refusal(const std::string& name, const FileMark& format, bool force,
                           std::span<const struct stat> sources,
                           std::string_view program = "nvs2mid");

// True when `a` and `b` name one file, however spelled: the same device and
// inode when both exist, the same place when neither does yet.
bool same_output(const std::string& a, const std::string& b);

// One output, open for writing. Counts the bytes that went in.
class OutputFile final : public PatchableSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;

  // Opens `name` ("-": standard output) as one of `group`. False, with
  // error() set, when it cannot be opened.
  bool open(OutputGroup& group, const std::string& name);
  bool write(const char* data, std::size_t size) override;
  std::uint64_t position() const override { return bytes_; }
  bool patch(std::uint64_t offset, const char* data, std::size_t size) override;
  // Copies what was collected to where it goes, for an output written in
  // place. False, with error() set, when something written did not reach
  // it. The group's commit() then closes and renames.
  bool finish();

  // The file's length once closed (bytes written through write(), or by
  // another writer on fd()).
  std::uint64_t bytes() const { return bytes_; }
  // For writers that handle the file themselves.
  int fd() const { return fd_; }
  bool is_standard_output() const { return standard_output_; }
  // The errno of the first failure.
  int error() const { return error_; }

 private:
  bool fail();

  int fd_ = -1;        // where the bytes go first: the new file, or the collection
  int final_fd_ = -1;  // for an output written in place: where they go at the end
  bool collected_ = false;
  bool rewritten_ = false;  // a regular file written where it stands
  bool standard_output_ = false;
  bool failed_ = false;
  int error_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace nuvor
