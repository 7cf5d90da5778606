// nvs2mid's writer of each output format, behind one small interface: the
// compile's events go in, the file's bytes come out. Each format's hook-up
// is one class in format_writers.cpp and one case in make_format_writer.
//
// The sound files are rendered by the audio library, which only nvs2mid
// links: this file is not part of the core library that nuvor is built on.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/compiler_diagnostics.hpp"
#include "core/event_sink.hpp"
#include "formats/sound/sound_process.hpp"
#include "io/byte_io.hpp"
#include "io/copying_source.hpp"
#include "io/output_group.hpp"
#include "io/patchable_sink.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"
#include "programs/output_file.hpp"
#include "programs/output_formats.hpp"
#include "programs/source_file.hpp"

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

// The source being compiled, for formats that point back to it: the place
// the compile leaves for each event, the file (whose name titles a page),
// and the copy of its text kept as the compile read it, which a page shows.
struct PieceSource {
  const SourceFile* file = nullptr;
  const EventPlace* places = nullptr;
  const CopyingSource* text = nullptr;  // kept only when a page is written
  // The sound file a page plays, as the page reaches it (beside it); ""
  // when there is none.
  std::string page_sound;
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
  // What the "wrote" line adds about this output, after the playing time.
  virtual std::string details() const { return {}; }
  // The files written beside the output itself, complete, after finish().
  virtual std::vector<WrittenFile> further_files() const { return {}; }
};

// A writer for `format` into `file`, the output opened at `place`, which it
// may go back over, of the piece compiled from `source`; what the format
// cannot hold goes to `warnings` as one line each. A sound file needs its
// synthesiser, `audio`, started (and its SoundFont loaded) before the file
// was opened.
std::unique_ptr<FormatWriter> make_format_writer(OutputFormat format, OutputFile& file,
                                                 std::int16_t whole_ticks, TextWriter& warnings,
                                                 const OutputPlace& place,
                                                 const PieceSource& source,
                                                 std::unique_ptr<SoundProcess> audio = nullptr);
// Renders the MIDI file open on `midi_fd` (a piece of several parts, put
// together already) into the sound file `file` as `format`. Returns "" or
// what went wrong; `details` gets what the "wrote" line adds.
std::string write_sound_of_midi_file(OutputFormat format, OutputFile& file, int midi_fd,
                                     SoundProcess& audio, std::string& details);

}  // namespace nuvor
