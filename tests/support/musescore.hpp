// MuseScore 3 playing a score: its own MIDI file of the score, as a
// notation program reads and plays it, for comparing with nvs2mid's.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "support/run_process.hpp"

namespace nuvor::testing {

// Writes MuseScore's MIDI file of `score` to `midi`; false, with the reason
// in `why`, where MuseScore is not installed or wrote no file.
inline bool musescore_midi(const std::filesystem::path& score, const std::filesystem::path& midi,
                           std::string& why) {
  if (!std::filesystem::exists("/usr/bin/mscore3") ||
      !std::filesystem::exists("/usr/bin/xvfb-run")) {
    why = "MuseScore 3 is not installed";
    return false;
  }
  ProcessOptions options;
  options.args = {"-a", "/usr/bin/mscore3", "-o", midi.string(), score.string()};
  options.env["QT_QPA_PLATFORM"] = std::nullopt;
  options.timeout = std::chrono::seconds(60);
  const ProcessResult musescore = run_process("/usr/bin/xvfb-run", options);
  if (!std::filesystem::exists(midi)) {
    why = "MuseScore wrote no MIDI file: " + musescore.err;
    return false;
  }
  return true;
}

}  // namespace nuvor::testing
