// What both programs do around their run: the standard descriptors opened
// before any file (so that none becomes the console), the new files removed
// on an interrupt, standard output and standard error as text writers, an
// allocation that fails turned into a message, and text that did not reach
// standard output or standard error counted as a failure.
#pragma once

#include <string_view>

#include "io/text_writer.hpp"

namespace nuvor {

struct ProgramStart {
  // nvs2mid's own text ends its lines with a line feed alone, as the tools
  // that read compiler messages expect; nuvor's console keeps the carriage
  // return the writers add.
  bool line_feeds_alone = false;
  // Written to standard error before the run ("" for none).
  std::string_view banner;
  // Written to standard error, as it is, when memory runs out.
  std::string_view out_of_memory;
  // The status when the start-up fails or memory runs out.
  int failure = 1;
  // The status when the run ended with `status` but standard output or
  // standard error lost text.
  int (*lost_text)(int status) = nullptr;
};

using ProgramRun = int (*)(int argc, char** argv, TextWriter& out, TextWriter& err);

// Runs `run` as `start` says; the program's exit status.
int run_program(int argc, char** argv, const ProgramStart& start, ProgramRun run);

}  // namespace nuvor
