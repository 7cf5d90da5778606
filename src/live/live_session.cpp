#include "live/live_session.hpp"

#include <malloc.h>

#include "formats/sound/soundfont_search.hpp"
#include "live/file_watcher.hpp"
#include "live/live_page_script.hpp"
#include "live/live_server.hpp"
#include "live/live_version.hpp"
#include "live/mapped_file.hpp"
#include "live/player_bundle.hpp"
#include "live/stop_signals.hpp"
#include "live/watch_session.hpp"

namespace nuvor {

namespace {

// The SoundFont the page plays with, mapped for the server: its file name,
// or "" (said why) when the page plays its own tones.
std::string map_soundfont(const LiveSettings& settings, MappedFile& mapped, TextWriter& err) {
  const SoundFontChoice choice =
      find_soundfont(settings.soundfont.empty() ? nullptr : settings.soundfont.c_str(),
                     settings.soundfont_from_env.c_str());
  std::string problem = choice.problem;
  if (problem.empty()) {
    problem = mapped.open(choice.path);
    if (!problem.empty()) problem = "can't read the SoundFont " + choice.path + ": " + problem;
  }
  if (!problem.empty()) {
    say_live(err, problem + "; the live page plays its own tones");
    return {};
  }
  return choice.path.substr(choice.path.rfind('/') + 1);
}

}  // namespace

int run_live_session(const LiveSettings& settings, TextWriter& err) {
  StopSignals stops;
  FileWatcher watcher;
  if (!watcher.problem().empty()) {
    say_live(err, watcher.problem());
    return 1;
  }
  MappedFile soundfont;
  const std::string sound = map_soundfont(settings, soundfont, err);
  LiveBuilder builder(settings.name, settings.whole_ticks, std::string(kLivePageScript), sound);
  LiveServer server;
  if (!sound.empty()) {
    server.add_asset("/player.js", "text/javascript; charset=utf-8", player_bundle());
    server.add_asset("/soundfont", "application/octet-stream", soundfont.bytes());
  }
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
