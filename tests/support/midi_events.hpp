// Reading MIDI files back for the tests, with a real reader (midicsv), and
// the sounding notes that a listing describes, worked out independently of
// the MIDI writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "support/run_process.hpp"

namespace nuvor::testing {

inline const char* const kMidicsv = "/usr/bin/midicsv";

struct MidiCsv {
  std::vector<std::string> lines;  // every record midicsv printed, without line ends
  std::string errors;              // what midicsv said on standard error
  int exit_code = -1;
};

inline MidiCsv read_midi(const std::filesystem::path& file) {
  ProcessOptions options;
  options.args = {file.string()};
  const ProcessResult run = run_process(kMidicsv, options);
  MidiCsv csv;
  csv.errors = run.err;
  csv.exit_code = run.exit_code;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    csv.lines.push_back(line);
  }
  return csv;
}

// Every record of track `number` (midicsv counts tracks from 1), as printed.
inline MidiCsv track_of(const MidiCsv& csv, int number) {
  MidiCsv one;
  const std::string prefix = std::to_string(number) + ", ";
  for (const std::string& line : csv.lines) {
    if (line.rfind(prefix, 0) == 0) one.lines.push_back(line);
  }
  return one;
}

// How midicsv prints nvs2mid's mark, the first event of a file it wrote:
// a sequencer-specific event of 16 bytes, 0x7D (125) and "nvs2mid (NUVOR)".
inline constexpr std::string_view kMidiMarkRecord =
    "1, 0, Sequencer_specific, 16, 125, 110, 118, 115, 50, 109, 105, 100, 32, 40, 78, 85, 86, "
    "79, 82, 41";

// The records of track 1 between Start_track and End_track, as printed,
// without nvs2mid's mark.
inline std::vector<std::string> track_events(const MidiCsv& csv) {
  std::vector<std::string> events;
  for (const std::string& line : csv.lines) {
    if (line.find("Start_track") != std::string::npos || line == kMidiMarkRecord) continue;
    if (line.rfind("1, ", 0) == 0 && line.find("End_track") == std::string::npos) {
      events.push_back(line);
    }
  }
  return events;
}

inline std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) {
    const auto first = field.find_first_not_of(' ');
    fields.push_back(first == std::string::npos ? std::string() : field.substr(first));
  }
  return fields;
}

// A note as heard: from start to end (in listing ticks), its pitch and velocity.
struct HeardNote {
  std::int64_t start = 0;
  std::int64_t end = 0;
  int pitch = 0;
  int velocity = 0;
  auto operator<=>(const HeardNote&) const = default;
};

struct TimedValue {
  std::int64_t time = 0;
  std::string value;  // "120", "3/4", "2" (sharps) or "-3" (flats)
  auto operator<=>(const TimedValue&) const = default;
};

struct Performance {
  std::vector<HeardNote> notes;  // sorted
  std::vector<TimedValue> tempos;
  std::vector<TimedValue> times;
  std::vector<TimedValue> keys;
  std::int64_t division = 0;
};

// What the MIDI file plays, with times divided by `scale` back to listing ticks.
inline Performance performance_from_midi(const MidiCsv& csv, std::int64_t scale = 1) {
  Performance p;
  std::map<int, std::pair<std::int64_t, int>> open;  // pitch -> start, velocity
  for (const std::string& line : csv.lines) {
    const auto f = split_fields(line);
    if (f.size() < 3) continue;
    if (f[2] == "Header") p.division = std::stoll(f[5]);
    const std::int64_t time = std::stoll(f[1]) / scale;
    if (f[2] == "Note_on_c" && std::stoi(f[5]) > 0) {
      open[std::stoi(f[4])] = {time, std::stoi(f[5])};
    } else if (f[2] == "Note_off_c" || f[2] == "Note_on_c") {
      const int pitch = std::stoi(f[4]);
      auto it = open.find(pitch);
      if (it != open.end()) {
        p.notes.push_back({it->second.first, time, pitch, it->second.second});
        open.erase(it);
      }
    } else if (f[2] == "Tempo") {
      const long micros = std::stol(f[3]);
      p.tempos.push_back({time, std::to_string((60'000'000L + micros / 2) / micros)});
    } else if (f[2] == "Time_signature") {
      p.times.push_back({time, f[3] + "/" + std::to_string(1 << std::stoi(f[4]))});
    } else if (f[2] == "Key_signature") {
      p.keys.push_back({time, f[3]});
    }
  }
  std::sort(p.notes.begin(), p.notes.end());
  return p;
}

// The notes heard, each as its start and pitch, times in 480ths of a quarter,
// in order: what two players of the same music must agree on whatever their
// division and however long they hold each note.
inline std::vector<std::pair<std::int64_t, int>> onsets(const MidiCsv& csv) {
  const Performance played = performance_from_midi(csv);
  std::vector<std::pair<std::int64_t, int>> found;
  for (const HeardNote& note : played.notes) {
    found.emplace_back(note.start * 480 / played.division, note.pitch);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// What a listing asks to be played. Each event starts where the steps before
// it end (a negative step counts as 0); a note sounds for its gate. A note
// with gate or velocity 0, or a number above 127, is not heard; a pitch that
// starts again while it still sounds cuts the earlier note short there (and
// an earlier start at the same instant is not heard at all). With no tempo
// at the very start the piece plays at 120.
inline Performance performance_from_listing(std::string_view listing) {
  Performance p;
  std::map<int, HeardNote> sounding;
  std::int64_t now = 0;
  std::istringstream in{std::string(listing)};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "TEMPO") {
      std::string value;
      words >> value;
      p.tempos.push_back({now, value});
    } else if (first == "TIME") {
      std::string value;
      words >> value;
      p.times.push_back({now, value});
    } else if (first == "WITH") {
      int count = 0;
      std::string kind;
      words >> count >> kind;
      p.keys.push_back({now, std::to_string(kind == "SHARPS" ? count : -count)});
    } else if (!first.empty() &&
               (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '-')) {
      const int pitch = std::stoi(first);
      int step = 0, gate = 0, velocity = 0;
      words >> step >> gate >> velocity;
      const bool is_pause = line.find("PAUSE") != std::string::npos;
      if (!is_pause && pitch <= 127 && gate > 0 && velocity > 0) {
        auto it = sounding.find(pitch);
        if (it != sounding.end()) {
          if (it->second.start < now) {
            it->second.end = std::min(it->second.end, now);
            p.notes.push_back(it->second);
          }
          sounding.erase(it);
        }
        sounding[pitch] = {now, now + gate, pitch, velocity};
      }
      now += std::max(step, 0);
    }
  }
  for (const auto& [pitch, note] : sounding) p.notes.push_back(note);
  std::sort(p.notes.begin(), p.notes.end());
  if (p.tempos.empty() || p.tempos.front().time != 0) {
    p.tempos.insert(p.tempos.begin(), {0, "120"});
  }
  return p;
}

}  // namespace nuvor::testing
