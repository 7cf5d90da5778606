// What every format's writer for one source looks like to nvs2mid: the
// compile's events go in, the file's bytes come out. Each format keeps its
// writer in its own folder (formats/midi/midi_file_writer.hpp, ...); the
// formats registry (outputs/format_registry.hpp) names them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/event_sink.hpp"
#include "formats/page/page_reports.hpp"
#include "formats/sound/sound_process.hpp"
#include "io/copying_source.hpp"
#include "io/output_file.hpp"
#include "io/output_group.hpp"
#include "io/source_file.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"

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
  // What the compile said of the source, for a page to show beside its
  // text; nullptr when no page is written.
  const PageReports* reports = nullptr;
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

// What a writer for one source is made of: the output opened at `place`,
// which it may go back over, of the piece compiled from `source`; what the
// format cannot hold goes to `warnings` as one line each. A sound file's
// synthesiser, `audio`, is started (and its SoundFont loaded) before the file
// was opened.
struct WriterSetup {
  OutputFile& file;
  std::int16_t whole_ticks;
  TextWriter& warnings;
  const OutputPlace& place;
  const PieceSource& source;
  std::unique_ptr<SoundProcess> audio;
};

// A format's writer for one source; nullptr when it can't be made.
using MakeSourceWriter = std::unique_ptr<FormatWriter> (*)(WriterSetup& setup);

}  // namespace nuvor
