#include "live/live_session.hpp"

#include <malloc.h>

#include "live/file_watcher.hpp"
#include "live/live_page_script.hpp"
#include "live/live_server.hpp"
#include "live/live_version.hpp"
#include "live/stop_signals.hpp"
#include "live/watch_session.hpp"

namespace nuvor {

int run_live_session(const LiveSettings& settings, TextWriter& err) {
  StopSignals stops;
  FileWatcher watcher;
  if (!watcher.problem().empty()) {
    say_live(err, watcher.problem());
    return 1;
  }
  LiveBuilder builder(settings.name, settings.whole_ticks, std::string(kLivePageScript));
  LiveServer server;
  std::uint64_t number = 1;
  LiveVersion version = builder.build();
  if (const std::string problem = server.start(settings.port); !problem.empty()) {
    say_live(err, problem);
    return 1;
  }
  server.publish(version, number);
  err.write("live: http://127.0.0.1:" + std::to_string(server.port()) + "/ (Ctrl-C stops)\n");
  err.write(version.report.messages);
  err.flush();
  for (;;) {
    watch_inputs(watcher, version.inputs, err);
    if (watcher.wait(stops.fd()) == FileWatcher::Outcome::kStopped) break;
    version = builder.build();
    server.publish(version, ++number);
    err.write(version.report.messages);
    err.flush();
    // A version's page and events are a few large blocks, freed when the
    // next one goes out: given back to the system, they leave the
    // session's memory where it was, however many saves it follows.
    ::malloc_trim(0);
  }
  server.stop();
  return 0;
}

}  // namespace nuvor
