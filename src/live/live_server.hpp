// The local web server of a live session: the follow-along page of the
// newest version, its event stream (server-sent events: a new version's
// roll, text and clock, and the messages about each save) and a few assets
// held in memory under fixed names.
//
// It listens on 127.0.0.1 (and ::1 where there is one) only, answers only
// requests whose Host names that address or "localhost" with its port (a
// page of another site that rebinds a name of its own to 127.0.0.1 can't
// read it), and maps no part of a request to a file: a path is one of its
// own few names or is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "live/live_version.hpp"

namespace nuvor {

class LiveServer {
 public:
  LiveServer();
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  // An asset served at `path` ("/player.js") as `type`, from `body`, which
  // must outlive the server; before start().
  void add_asset(const std::string& path, const std::string& type, std::string_view body);

  // Binds `port` (0: a free one) and starts serving on threads of its own.
  // Returns "" or why it can't.
  std::string start(int port);
  int port() const;

  // Makes `version`, numbered `number`, the one served: its music (when it
  // has any) to every open page, then its report. Takes the music over.
  void publish(LiveVersion& version, std::uint64_t number);

  // Ends every event stream and stops serving. Called by the destructor too.
  void stop();

  struct State;  // what the serving threads share

 private:
  std::shared_ptr<State> state_;
};

}  // namespace nuvor
