#include "formats/midi_import/track_survey.hpp"

#include <algorithm>

namespace nuvor::import {

namespace {

// Distance from `t` to the nearest multiple of `step`.
std::uint64_t distance(std::uint64_t t, std::uint64_t step) {
  const std::uint64_t r = t % step;
  return std::min(r, step - r);
}

}  // namespace

FileSurvey survey_file(const SmfFile& file) {
  FileSurvey survey;
  survey.tracks.resize(static_cast<std::size_t>(file.track_count()));
  const std::uint64_t quarter = static_cast<std::uint64_t>(file.ticks_per_quarter());
  // The finest tick a source at up to 384 a whole note writes, and the
  // sixteenths and triplet eighths most written music starts its notes on.
  const std::uint64_t fine = std::max<std::uint64_t>(1, quarter / 96);
  const std::uint64_t sixteenth = std::max<std::uint64_t>(1, quarter / 4);
  const std::uint64_t triplet = quarter % 3 == 0 ? quarter / 3 : sixteenth;
  for (int i = 0; i < file.track_count(); ++i) {
    TrackSurvey& track = survey.tracks[static_cast<std::size_t>(i)];
    TrackReader reader = file.track(i);
    SmfEvent event;
    while (reader.next(event)) {
      survey.last_time = std::max(survey.last_time, event.time);
      if (event.kind == SmfEvent::Kind::kMeta) {
        if (event.meta_type == 0x03 && track.name.empty()) {
          track.name.assign(event.data.begin(), event.data.end());
        }
        continue;
      }
      if (event.kind != SmfEvent::Kind::kChannel) continue;
      ChannelSurvey& channel = track.channels[event.status & 0x0F];
      switch (event.status >> 4) {
        case 0x9:
          if (event.data2 == 0) break;
          channel.notes = true;
          track.notes = true;
          ++survey.note_ons;
          if (event.time % fine == 0) ++survey.on_fine_grid;
          if (event.time % sixteenth == 0 || event.time % triplet == 0) ++survey.on_beat_grid;
          // Between two sixteenths, within a 128th of the 32nd there: music
          // in 32nds (a played sixteenth moved by a little lands nearer
          // its own sixteenth).
          if (distance(event.time * 8 + quarter, 2 * quarter) * 4 <= quarter) {
            ++survey.off_sixteenths;
          }
          break;
        case 0xB:
          if (event.data1 == 7 && channel.volume < 0) channel.volume = event.data2;
          if (event.data1 == 10 && channel.pan < 0) channel.pan = event.data2;
          break;
        case 0xC:
          if (channel.program < 0) channel.program = event.data1;
          break;
        default:
          break;
      }
    }
  }
  return survey;
}

}  // namespace nuvor::import
