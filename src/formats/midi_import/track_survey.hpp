// One quick pass over a checked file before anything is written: which
// channels each track plays, its name, each channel's first program,
// volume and pan, where the music ends, and whether the notes already lie
// on the ticks the notation can write (then the file is read exactly).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/midi_import/smf_reader.hpp"

namespace nuvor::import {

struct ChannelSurvey {
  bool notes = false;
  int program = -1;
  int volume = -1;
  int pan = -1;
};

struct TrackSurvey {
  std::string name;
  std::array<ChannelSurvey, 16> channels{};
  bool notes = false;
};

struct FileSurvey {
  std::vector<TrackSurvey> tracks;
  std::uint64_t last_time = 0;  // file ticks of the last event
  std::uint64_t note_ons = 0;
  // Note-ons on the finest tick of a source (a 384th of a whole note), and
  // exactly on a sixteenth or a triplet eighth: a file played in hits the
  // latter by chance only.
  std::uint64_t on_fine_grid = 0;
  std::uint64_t on_beat_grid = 0;
  std::uint64_t off_sixteenths = 0;  // near a 32nd between two sixteenths
};

FileSurvey survey_file(const SmfFile& file);

}  // namespace nuvor::import
