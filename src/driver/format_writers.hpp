// nvs2mid's writer of each output format, behind one small interface: the
// compile's events go in, the file's bytes come out. Each format's hook-up
// is one class in format_writers.cpp and one case in make_format_writer.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "driver/output_formats.hpp"
#include "io/byte_io.hpp"
#include "io/output_group.hpp"
#include "io/patchable_sink.hpp"
#include "io/text_writer.hpp"
#include "output/event_sink.hpp"

namespace nuvor {

// Where an output goes, for a format that writes further files beside it
// (a long piano roll's numbered pictures): they are named after it, checked
// as it was, and replaced together with it, as one more output of `group`.
struct OutputPlace {
  std::string name;  // as asked for; "-" for standard output
  bool force = false;
  std::span<const struct stat> sources;  // never written
  OutputGroup* group = nullptr;          // the outputs of this source
};

struct WrittenFile {
  std::string name;
  std::uint64_t bytes = 0;
};

class FormatWriter {
 public:
  virtual ~FormatWriter() = default;
  virtual EventSink& events() = 0;
  // Writes what remains. Returns an empty text when all went out, else what
  // went wrong (the file's name is added by the caller).
  virtual std::string finish() = 0;
  // The files written beside the output itself, complete, after finish().
  virtual std::vector<WrittenFile> further_files() const { return {}; }
};

// A writer for `format` into `file`, the output opened at `place`, which it
// may go back over; what the format cannot hold goes to `warnings` as one
// line each.
std::unique_ptr<FormatWriter> make_format_writer(OutputFormat format, PatchableSink& file,
                                                 std::int16_t whole_ticks, TextWriter& warnings,
                                                 const OutputPlace& place);

}  // namespace nuvor
