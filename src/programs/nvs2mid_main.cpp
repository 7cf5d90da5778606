// nvs2mid: compiles sources into MIDI files and, on request, piano rolls,
// MusicXML scores, sound files, event lists, pages and a bar check. The
// command line becomes a plan (nvs2mid_plan.hpp), which one runner carries
// out (nvs2mid_run.hpp); the formats are the registry's
// (outputs/format_registry.hpp).
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "io/text_writer.hpp"
#include "programs/nvs2mid_live_exec.hpp"
#include "programs/nvs2mid_plan.hpp"
#include "programs/nvs2mid_run.hpp"
#include "programs/nvs2mid_status.hpp"
#include "programs/nvs2mid_usage.hpp"
#include "programs/program_start.hpp"

namespace {

// As compilers do: auto colours only a terminal that can show colour, and
// NO_COLOR (set and not empty) turns it off; always and never decide alone.
bool colour_messages(nuvor::ColorMode mode) {
  switch (mode) {
    case nuvor::ColorMode::kAlways:
      return true;
    case nuvor::ColorMode::kNever:
      return false;
    case nuvor::ColorMode::kAuto:
      break;
  }
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::string_view(term) == "dumb") return false;
  return ::isatty(STDERR_FILENO) == 1;
}

int run(int argc, char** argv, nuvor::TextWriter& out, nuvor::TextWriter& err) {
  const nuvor::Nvs2midPlan plan =
      nuvor::plan_nvs2mid(argc, argv, std::getenv("DEV"), &colour_messages);
  switch (plan.action) {
    case nuvor::Nvs2midPlan::Action::kRefuse:
      nuvor::say(err, plan.problem);
      if (plan.try_help) err.write("Try 'nvs2mid --help'.\n");
      return nuvor::kUsageError;
    case nuvor::Nvs2midPlan::Action::kHelp:
      out.write(nuvor::kNvs2midUsage);
      return nuvor::kOk;
    case nuvor::Nvs2midPlan::Action::kVersion:
      out.write(nuvor::kNvs2midVersion);
      return nuvor::kOk;
    case nuvor::Nvs2midPlan::Action::kRun:
      break;
  }
  if (plan.live) return nuvor::exec_live_program(argv, err);
  return nuvor::run_nvs2mid_plan(plan, err);
}

}  // namespace

int main(int argc, char** argv) {
  return nuvor::run_program(argc, argv, nuvor::nvs2mid_program_start(), &run);
}
