// The whole import in one call: a MIDI file's bytes in, one source per
// voice out, through sinks the caller hands over part by part, and what the
// piece file needs to know about each part. Nothing is kept between calls;
// run it once without writing (sinks that drop everything) to learn the
// parts, and again to write them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/midi_import/import_messages.hpp"
#include "io/byte_io.hpp"

namespace nuvor::import {

struct ImportSettings {
  // The grid as a length number (16: sixteenths); 0 finds it from the
  // music, and reads a file that is already on the notation's ticks exactly.
  int grid = 0;
  bool triplets = false;  // with a given grid: thirds of a beat too
  std::string header;     // the text every source starts with
};

struct PartInfo {
  std::string name;
  int channel = 0;     // 0 to 15
  int program = -1;    // 0 to 127: the lane's first program change
  int volume = -1;     // controller 7 at the start
  int pan = -1;        // controller 10 at the start
  bool drums = false;  // channel 10
};

class PartOutputs {
 public:
  virtual ~PartOutputs() = default;
  // Where part `index` (the number of parts so far) is written.
  virtual ByteSink& open_part(int index, const PartInfo& info) = 0;
};

struct ImportResult {
  std::string error;  // not empty: the file is not read, nothing is of use
  std::vector<PartInfo> parts;
  std::string piece_name;  // from the first track's name; may be empty
  int whole_ticks = 192;   // the ticks per whole note the sources are written for
  int grid = 0;            // source ticks; 0: read exactly
  std::int64_t notes = 0;
  std::int64_t bars = 0;
  bool write_failed = false;
};

ImportResult import_midi(std::span<const unsigned char> bytes, const ImportSettings& settings,
                         PartOutputs& outputs, ImportMessages& messages);

// The text mid2nvs starts every source with, so that it knows its own files
// (and leaves the text out when it reads a MIDI file made from them).
inline constexpr std::string_view kSourceMark = "Written by mid2nvs";

}  // namespace nuvor::import
