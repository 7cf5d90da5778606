#include "live/live_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "live/json_text.hpp"

namespace nuvor {

namespace {

// Threads for requests; an open page holds one for its event stream, so
// the streams are capped below it and the page and its assets always find
// one free.
constexpr int kServerThreads = 24;
constexpr int kMostStreams = 16;
constexpr auto kStreamWakes = std::chrono::seconds(1);
constexpr int kKeepAliveEvery = 15;  // wakes between comments that test the connection

// What every answer says about itself: nothing from elsewhere, no framing,
// no guessing of types, no caching.
constexpr const char* kPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; "
    "script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; img-src data:; "
    "media-src 'self'; connect-src 'self'; frame-ancestors 'none'";

// A version's music event: its `data` with `notes_and_lines`, all its
// notes and lines or those changed (LiveMusic).
std::string music_event(const std::string& data, std::uint64_t number,
                        const std::string& notes_and_lines) {
  std::string out = "event: music\ndata: {\"version\":";
  out += std::to_string(number);
  out += ',';
  out += data;
  out += ',';
  out += notes_and_lines;
  out += "}\n\n";
  return out;
}

std::string report_event(const LiveReport& report, std::uint64_t number) {
  return "event: report\ndata: {\"version\":" + std::to_string(number) +
         ",\"messages\":" + json_string(report.messages) +
         ",\"line\":" + std::to_string(report.error.line) +
         ",\"column\":" + std::to_string(report.error.column) +
         ",\"keptLast\":" + (report.kept_last ? "true" : "false") + "}\n\n";
}

struct Asset {
  std::string type;
  std::string_view body;
};

// Bytes at a time an asset goes out in.
constexpr std::size_t kAssetChunk = 256 * 1024;

}  // namespace

struct LiveServer::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  std::uint64_t music_number = 0;  // 0: no music yet
  std::shared_ptr<const std::string> page;
  // The newest music whole, for a page that shows no version or an older
  // one: made the first time a page needs it.
  std::shared_ptr<const std::string> music_full;
  std::function<std::string()> make_full;
  // The newest music as a change of the text from the version before it,
  // numbered `change_base`: for a page that showed that version.
  std::shared_ptr<const std::string> music_change;
  std::uint64_t change_base = 0;
  std::uint64_t report_serial = 0;
  std::shared_ptr<const std::string> report;
  std::atomic<int> streams{0};

  std::map<std::string, Asset> assets;
  std::vector<std::string> hosts;  // the Host values answered
  std::vector<std::unique_ptr<httplib::Server>> servers;
  std::vector<std::thread> threads;
  int port = 0;
};

namespace {

using State = std::shared_ptr<LiveServer::State>;

void refuse(httplib::Response& res, int status, const char* why) {
  res.status = status;
  res.set_content(why, "text/plain; charset=utf-8");
}

void set_common_headers(httplib::Response& res) {
  res.set_header("Content-Security-Policy", kPolicy);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Cache-Control", "no-store");
  res.set_header("Referrer-Policy", "no-referrer");
}

// The event stream of one page: what it has not seen yet, each time
// something new is published, and a comment now and then so that a page
// gone away frees its thread.
void serve_events(const State& state, httplib::Response& res) {
  if (state->streams.fetch_add(1) >= kMostStreams) {
    --state->streams;
    refuse(res, 503, "too many pages open\n");
    return;
  }
  struct Seen {
    std::uint64_t music = 0;
    std::uint64_t report = 0;
    int quiet_wakes = 0;
  };
  auto seen = std::make_shared<Seen>();
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(
      "text/event-stream",
      [state, seen](std::size_t, httplib::DataSink& sink) {
        std::string out;
        {
          std::unique_lock lock(state->mutex);
          state->changed.wait_for(lock, kStreamWakes, [&] {
            return state->stopping || state->music_number != seen->music ||
                   state->report_serial != seen->report;
          });
          if (state->stopping) return false;
          if (state->music_number != seen->music && state->make_full) {
            const bool has_base = state->music_change && seen->music == state->change_base;
            if (!has_base && !state->music_full) {
              state->music_full = std::make_shared<const std::string>(state->make_full());
            }
            out += has_base ? *state->music_change : *state->music_full;
            seen->music = state->music_number;
          }
          if (state->report_serial != seen->report && state->report) {
            out += *state->report;
            seen->report = state->report_serial;
          }
        }
        if (out.empty()) {
          if (++seen->quiet_wakes < kKeepAliveEvery) return sink.is_writable();
          out = ": still here\n\n";
        }
        seen->quiet_wakes = 0;
        return sink.write(out.data(), out.size());
      },
      [state](bool) { --state->streams; });
}

void configure(const State& state, httplib::Server& server) {
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server.set_payload_max_length(1024);
  server.set_tcp_nodelay(true);  // an event goes out at once, not after the last one's ack
  server.set_keep_alive_max_count(20);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_pre_routing_handler([state](const httplib::Request& req, httplib::Response& res) {
    set_common_headers(res);
    const std::string host = req.get_header_value("Host");
    for (const std::string& each : state->hosts) {
      if (host == each) return httplib::Server::HandlerResponse::Unhandled;
    }
    refuse(res, 421, "this server answers for its own address only\n");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Get("/", [state](const httplib::Request&, httplib::Response& res) {
    std::shared_ptr<const std::string> page;
    {
      std::lock_guard lock(state->mutex);
      page = state->page;
    }
    if (!page) return refuse(res, 503, "the first version is not compiled yet\n");
    res.set_content(*page, "text/html; charset=utf-8");
  });
  server.Get("/events", [state](const httplib::Request&, httplib::Response& res) {
    serve_events(state, res);
  });
  for (const auto& [path, asset] : state->assets) {
    const Asset served = asset;
    server.Get(path, [served](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(
          served.body.size(), served.type,
          [served](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(served.body.data() + offset, std::min(length, kAssetChunk));
          });
    });
  }
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content("refused\n", "text/plain; charset=utf-8");
  });
}

}  // namespace

LiveServer::LiveServer() : state_(std::make_shared<State>()) {}

LiveServer::~LiveServer() {
  stop();
}

void LiveServer::add_asset(const std::string& path, const std::string& type,
                           std::string_view body) {
  state_->assets[path] = {type, body};
}

std::string LiveServer::start(int port) {
  auto v4 = std::make_unique<httplib::Server>();
  configure(state_, *v4);
  const int bound = port == 0 ? v4->bind_to_any_port("127.0.0.1")
                              : (v4->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return "can't listen on 127.0.0.1 port " + std::to_string(port);
  state_->port = bound;
  const std::string at = ":" + std::to_string(bound);
  state_->hosts = {"127.0.0.1" + at, "localhost" + at, "[::1]" + at};
  state_->servers.push_back(std::move(v4));
  // ::1 too, where the machine has it; without it the page still opens on
  // 127.0.0.1.
  auto v6 = std::make_unique<httplib::Server>();
  configure(state_, *v6);
  if (v6->bind_to_port("::1", bound)) state_->servers.push_back(std::move(v6));
  for (auto& server : state_->servers) {
    httplib::Server* serving = server.get();
    state_->threads.emplace_back([serving] { serving->listen_after_bind(); });
  }
  return {};
}

int LiveServer::port() const {
  return state_->port;
}

void LiveServer::publish(LiveVersion& version, std::uint64_t number) {
  std::shared_ptr<const std::string> page, change;
  std::function<std::string()> make_full;
  if (version.music) {
    const LiveMusic& music = *version.music;
    make_full = [data = music.data, all = music.all, number] {
      return music_event(data, number, all());
    };
    if (!music.changed.empty()) {
      change = std::make_shared<const std::string>(music_event(music.data, number, music.changed));
    }
    page = std::make_shared<const std::string>(std::move(version.music->page));
    version.music.reset();
  }
  auto report = std::make_shared<const std::string>(report_event(version.report, number));
  {
    std::lock_guard lock(state_->mutex);
    if (page) {
      state_->page = std::move(page);
      state_->music_full.reset();
      state_->make_full = std::move(make_full);
      state_->music_change = std::move(change);
      state_->change_base = state_->music_number;
      state_->music_number = number;
    }
    state_->report = std::move(report);
    ++state_->report_serial;
  }
  state_->changed.notify_all();
}

void LiveServer::stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  for (auto& server : state_->servers) server->stop();
  for (std::thread& thread : state_->threads) {
    if (thread.joinable()) thread.join();
  }
  state_->threads.clear();
  state_->servers.clear();
}

}  // namespace nuvor
