/*
 * Alternates between a round of writing and a wait for the next change, until the stop descriptor
 * ends the wait.
 */
#include "live/watch_session.hpp"

#include "live/live_version.hpp"
#include "live/stop_signals.hpp"

namespace nuvor {

void say_live(TextWriter& err, const std::string& text) {
  err.write("nvs2mid: " + text + "\n");
  err.flush();
}

void watch_inputs(FileWatcher& watcher, const std::vector<std::string>& inputs, TextWriter& err) {
  std::vector<std::string> missing;
  watcher.watch(inputs, missing);
  for (const std::string& folder : missing)
    say_live(err, "can't watch the folder " + folder + " yet");
}

int run_watch_session(const std::string& name, const std::function<int()>& round, TextWriter& err) {
  // Made first, so that threads started later inherit the blocked signals. A stop that arrives
  // during a round waits in the descriptor, and the round runs to its end.
  StopSignals stops;
  FileWatcher watcher;
  if (!watcher.problem().empty()) {
    say_live(err, watcher.problem());
    return 1;
  }
  int status = round();
  for (;;) {
    // The list is taken anew after each round, so the watch follows a change in the set of inputs.
    watch_inputs(watcher, watched_inputs(name), err);
    if (watcher.wait(stops.fd()) == FileWatcher::Outcome::kStopped) break;
    status = round();
  }
  return status;
}

}  // namespace nuvor
