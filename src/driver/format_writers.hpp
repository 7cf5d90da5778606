// nvs2mid's writer of each output format, behind one small interface: the
// compile's events go in, the file's bytes come out. Each format's hook-up
// is one class in format_writers.cpp and one case in make_format_writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "driver/output_formats.hpp"
#include "io/byte_io.hpp"
#include "io/patchable_sink.hpp"
#include "io/text_writer.hpp"
#include "output/event_sink.hpp"

namespace nuvor {

class FormatWriter {
 public:
  virtual ~FormatWriter() = default;
  virtual EventSink& events() = 0;
  // Writes what remains. Returns an empty text when all went out, else what
  // went wrong (the file's name is added by the caller).
  virtual std::string finish() = 0;
};

// A writer for `format` into `file`, which it may go back over; what the
// format cannot hold goes to `warnings` as one line each.
std::unique_ptr<FormatWriter> make_format_writer(OutputFormat format, PatchableSink& file,
                                                 std::int16_t whole_ticks, TextWriter& warnings);

}  // namespace nuvor
