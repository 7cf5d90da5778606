// Carries out an nvs2mid plan (nvs2mid_plan.hpp): each source, one after
// another, into its outputs. Each source is read once, so standard input
// and pipes serve as sources; its outputs are written to new files that
// replace the old ones together once all are complete, all of them or none
// (io/output_file.hpp). Memory stays the same whatever the length of the
// piece.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_writer.hpp"
#include "formats/sound/sound_process.hpp"
#include "io/output_file.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_writers.hpp"
#include "programs/nvs2mid_plan.hpp"

namespace nuvor {

// Runs every source of `plan`; the most serious status met.
int run_nvs2mid_plan(const Nvs2midPlan& plan, TextWriter& err);

// What the run of one source shares with those before and after it.
struct Nvs2midRun {
  const Nvs2midPlan& plan;
  TextWriter& err;
  std::vector<struct stat> sources;  // every source that exists, never to be replaced
  std::vector<std::string> written;  // outputs of the sources before, not to be replaced
};

// One source of several parts (a piece file), or of one.
int run_piece(Nvs2midRun& run, const SourcePlan& source);
int run_source(Nvs2midRun& run, const SourcePlan& source);

// One output of a source as the runner holds it.
struct Output {
  OutputRequest request;
  OutputFile file;
  std::unique_ptr<SoundProcess> audio;  // a sound file's synthesiser
  std::unique_ptr<FormatWriter> writer;
  PieceWritten piece;  // a piece's output: what its writer keeps open until the group commits
  std::string shown() const { return file.is_standard_output() ? "standard output" : request.name; }
};

// "nvs2mid: TEXT", a line of its own on standard error.
void say(TextWriter& err, std::string_view text);
// ": " and the system's words for `error`; "" for none.
std::string reason(int error);

// A sound file's synthesiser, made before any file is opened, so that a
// missing SoundFont or a wrong instrument leaves nothing on the disk.
// Without `tell`, one that can't be made is only not made.
std::unique_ptr<SoundProcess> prepare_audio(const Nvs2midRun& run, bool tell = true);

// Whether the outputs are files apart from the sources and from each other,
// however each is spelled (links, "./", ".."); says why not when not.
bool outputs_apart(Nvs2midRun& run, const std::vector<OutputRequest>& requests,
                   const struct stat& source);
// Whether every output may be written; says why not when one may not.
bool outputs_allowed(Nvs2midRun& run, const std::vector<OutputRequest>& requests);

// The "wrote NAME (SIZE, WHAT)" line of an output, and those of the further
// files written beside it; each written file is remembered so that no later
// source replaces it. `what` is the bars, the playing time and the details.
void tell_written(Nvs2midRun& run, const Output& output, const std::string& what,
                  const std::vector<WrittenFile>& further);

}  // namespace nuvor
