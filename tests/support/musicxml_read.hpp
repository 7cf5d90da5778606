// MusicXML read back for the tests, by a real XML parser (Python's
// ElementTree, tests/support/read_musicxml.py), and checked against the
// MusicXML 4.0 schema with xmllint; and the notes a listing describes,
// worked out from its lines independently of the MusicXML writer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "compile/compile.hpp"
#include "formats/midi/midi_writer.hpp"
#include "support/both_engines.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {

// A note as the score plays it, in divisions: onset, note number, written
// length (ties joined), sounding length, velocity.
struct ScoreSound {
  std::int64_t onset = 0;
  int pitch = 0;
  std::int64_t duration = 0;
  std::int64_t sounding = 0;
  int velocity = 0;
  auto operator<=>(const ScoreSound&) const = default;
};

inline void PrintTo(const ScoreSound& s, std::ostream* os) {
  *os << "{onset " << s.onset << ", pitch " << s.pitch << ", duration " << s.duration
      << ", sounding " << s.sounding << ", velocity " << s.velocity << "}";
}

struct ReadBack {
  std::string errors;  // the reader's standard error; empty when it read the file
  std::int64_t divisions = 0;
  std::vector<std::string> measures;            // "NUMBER IMPLICIT DURATION"
  std::vector<std::vector<std::string>> notes;  // the fields of each note and rest line
  std::vector<ScoreSound> sounds;               // of every part, sorted
  std::vector<std::string> part_ids;
  std::vector<std::vector<ScoreSound>> part_sounds;  // of each part, sorted
};

inline ReadBack read_musicxml(const std::filesystem::path& file) {
  ProcessOptions options;
  options.args = {std::string(NUVOR_SOURCE_DIR) + "/tests/support/read_musicxml.py", file.string()};
  const ProcessResult run = run_process("/usr/bin/python3", options);
  ReadBack back;
  back.errors = run.exit_code == 0 ? run.err : "exit " + std::to_string(run.exit_code) + run.err;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.empty()) continue;
    if (fields[0] == "part") {
      back.part_ids.push_back(fields[1]);
      back.part_sounds.emplace_back();
    }
    if (fields[0] == "divisions") back.divisions = std::stoll(fields[1]);
    if (fields[0] == "measure")
      back.measures.push_back(fields[1] + " " + fields[2] + " " + fields[3]);
    if (fields[0] == "note" || fields[0] == "rest") back.notes.push_back(fields);
    if (fields[0] == "sound") {
      back.sounds.push_back({std::stoll(fields[1]), std::stoi(fields[2]), std::stoll(fields[3]),
                             std::stoll(fields[4]), std::stoi(fields[5])});
      if (!back.part_sounds.empty()) back.part_sounds.back().push_back(back.sounds.back());
    }
  }
  std::sort(back.sounds.begin(), back.sounds.end());
  for (auto& sounds : back.part_sounds) std::sort(sounds.begin(), sounds.end());
  return back;
}

// The sounding notes of a listing, in divisions (listing ticks times the
// MIDI file's scale). A tone lasts from its start to the start of the next
// event that moves time on (a chord's tones: the last one's step); it
// sounds for its gate.
inline std::vector<ScoreSound> listing_sounds(std::string_view source, std::int16_t whole_ticks) {
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  const std::string listing = compile_both(source, settings).listing;
  struct Event {
    bool note;
    int pitch, step, gate, velocity;
  };
  std::vector<Event> events;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    int numbers[4];
    char name[16];
    if (std::sscanf(line.c_str(), " %d %d %d %d %15s", &numbers[0], &numbers[1], &numbers[2],
                    &numbers[3], name) != 5) {
      continue;
    }
    events.push_back(
        {std::string_view(name) != "PAUSE", numbers[0], numbers[1], numbers[2], numbers[3]});
  }
  const std::int64_t scale = midi_timing(whole_ticks).scale;
  std::vector<ScoreSound> sounds;
  std::int64_t time = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    std::int64_t length = 0;
    for (std::size_t j = i; j < events.size() && length == 0; ++j)
      length = std::max(0, events[j].step);
    if (events[i].note) {
      sounds.push_back({time * scale, events[i].pitch, length * scale, events[i].gate * scale,
                        events[i].velocity});
    }
    time += std::max(0, events[i].step);
  }
  std::sort(sounds.begin(), sounds.end());
  return sounds;
}

inline std::filesystem::path musicxml_schema_dir() {
  return NUVOR_MUSICXML_SCHEMA_DIR;
}

// xmllint's verdict on `file` against the schema (offline, through its
// catalog): empty when it validates, else what xmllint said.
inline std::string schema_problems(const std::filesystem::path& file) {
  const std::filesystem::path dir = musicxml_schema_dir();
  ProcessOptions options;
  options.args = {"--nonet", "--noout", "--schema", (dir / "musicxml.xsd").string(), file.string()};
  options.env["XML_CATALOG_FILES"] = (dir / "catalog.xml").string();
  const ProcessResult run = run_process("/usr/bin/xmllint", options);
  return run.exit_code == 0 ? std::string()
                            : run.err + "(exit " + std::to_string(run.exit_code) + ")";
}

}  // namespace nuvor::testing
