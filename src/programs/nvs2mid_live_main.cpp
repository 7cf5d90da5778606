// nvs2mid-live: the live server that nvs2mid --live starts, given
// nvs2mid's command line (programs/nvs2mid_live_exec.hpp). It reads the line
// as nvs2mid does and serves the page (live/live_session.hpp).
#include <cstdlib>
#include <string_view>

#include "io/text_writer.hpp"
#include "live/live_session.hpp"
#include "programs/nvs2mid_plan.hpp"
#include "programs/nvs2mid_run.hpp"
#include "programs/nvs2mid_status.hpp"
#include "programs/program_start.hpp"

namespace {

// nvs2mid decided the colours already; the page's messages have none.
bool no_colour(nuvor::ColorMode) {
  return false;
}

int run(int argc, char** argv, nuvor::TextWriter&, nuvor::TextWriter& err) {
  const nuvor::Nvs2midPlan plan = nuvor::plan_nvs2mid(argc, argv, std::getenv("DEV"), &no_colour);
  if (plan.action == nuvor::Nvs2midPlan::Action::kRefuse) {
    nuvor::say(err, plan.problem);
    return nuvor::kUsageError;
  }
  if (plan.action != nuvor::Nvs2midPlan::Action::kRun || !plan.live || plan.sources.size() != 1) {
    nuvor::say(err, "nvs2mid-live serves what nvs2mid --live SOURCE asks for; run that instead");
    return nuvor::kUsageError;
  }
  const char* soundfont_from_env = std::getenv("NUVOR_SOUNDFONT");
  return nuvor::run_live_session(
      {plan.sources.front().name, plan.port, plan.whole_ticks, plan.audio.soundfont,
       soundfont_from_env != nullptr ? soundfont_from_env : ""},
      err);
}

}  // namespace

int main(int argc, char** argv) {
  return nuvor::run_program(argc, argv, nuvor::nvs2mid_program_start(), &run);
}
