#include "formats/midi_import/midi_import.hpp"

#include <algorithm>
#include <memory>

#include "formats/midi_import/conductor.hpp"
#include "formats/midi_import/length_table.hpp"
#include "formats/midi_import/note_collector.hpp"
#include "formats/midi_import/quantiser.hpp"
#include "formats/midi_import/smf_reader.hpp"
#include "formats/midi_import/source_writer.hpp"
#include "formats/midi_import/track_survey.hpp"
#include "formats/midi_import/voice_split.hpp"

namespace nuvor::import {

namespace {

constexpr int kDrumChannel = 9;
// The largest whole note the sources are written for when a file is read
// exactly: lengths up to a triple-dotted whole stay within the compile's
// 10 bits.
constexpr int kLargestExactWhole = 384;
// How many bars a file may last: this many, and so many more per note.
constexpr std::uint64_t kFewestBarsAllowed = 10000;
constexpr std::uint64_t kBarsPerNote = 64;
// Parts of a source tick a played note's times are read in.
constexpr int kPlayedFine = 16;

struct Run {
  const ImportSettings& settings;
  PartOutputs& outputs;
  ImportMessages& messages;
  const Conductor& conductor;
  const LengthTable& lengths;
  TimeBase base;
  ImportResult& result;
  std::vector<std::string> loose_texts;  // of tracks without notes: for the first part
};

// The voices of one lane (a track's notes on one channel), made as the
// split asks for them.
class LaneVoices final : public VoiceFactory {
 public:
  LaneVoices(Run& run, PartInfo info, std::vector<std::pair<std::int64_t, std::string>> texts)
      : run_(run), info_(std::move(info)), texts_(std::move(texts)) {}

  SourceWriter& voice(int index) override {
    if (index < static_cast<int>(writers_.size()))
      return *writers_[static_cast<std::size_t>(index)];
    PartInfo info = info_;
    if (index > 0) info.name += " " + std::to_string(index + 1);
    const int part = static_cast<int>(run_.result.parts.size());
    run_.result.parts.push_back(info);
    names_.push_back(std::make_unique<std::string>(info.name));
    VoiceSettings settings;
    settings.exact = run_.base.grid == 0;
    settings.keys = !info.drums;
    settings.name = *names_.back();
    ByteSink& sink = run_.outputs.open_part(part, info);
    writers_.push_back(std::make_unique<SourceWriter>(run_.conductor, run_.lengths, settings, sink,
                                                      run_.messages));
    SourceWriter& writer = *writers_.back();
    writer.header(run_.settings.header);
    if (part == 0) {
      for (const std::string& text : run_.loose_texts) writer.text(0, text);
      run_.loose_texts.clear();
    }
    if (index == 0) {
      for (const auto& [time, text] : texts_) writer.text(time, text);
      texts_.clear();
    }
    return writer;
  }

  void finish(std::int64_t end) {
    for (auto& writer : writers_) {
      if (!writer->finish(end)) run_.result.write_failed = true;
      run_.result.bars = std::max(run_.result.bars, writer->bars_written() - 1);
    }
  }

 private:
  Run& run_;
  PartInfo info_;
  std::vector<std::pair<std::int64_t, std::string>> texts_;
  std::vector<std::unique_ptr<SourceWriter>> writers_;
  std::vector<std::unique_ptr<std::string>> names_;
};

bool is_text(const SmfEvent& event) {
  return event.kind == SmfEvent::Kind::kMeta &&
         (event.meta_type == 0x01 || event.meta_type == 0x06);
}

bool ours(std::span<const unsigned char> data) {
  return data.size() >= kSourceMark.size() &&
         std::equal(kSourceMark.begin(), kSourceMark.end(), data.begin());
}

// The texts and markers of a track, before its notes are read (a track's
// texts are few; its notes are not).
std::vector<std::pair<std::int64_t, std::string>> track_texts(const SmfFile& file, int track,
                                                              const TimeBase& base) {
  std::vector<std::pair<std::int64_t, std::string>> texts;
  TrackReader reader = file.track(track);
  SmfEvent event;
  while (reader.next(event)) {
    if (!is_text(event) || event.data.empty() || ours(event.data)) continue;
    texts.emplace_back(base.to_source(event.time),
                       std::string(event.data.begin(), event.data.end()));
  }
  return texts;
}

void convert_lane(Run& run, const SmfFile& file, int track, int channel, const PartInfo& info,
                  bool first_lane, std::int64_t end) {
  std::vector<std::pair<std::int64_t, std::string>> texts;
  if (first_lane) texts = track_texts(file, track, run.base);
  LaneVoices voices(run, info, std::move(texts));
  VoiceSplit split(voices, run.base.grid);
  // Played notes are read at a finer time than the sources' so that the
  // quantiser weighs each onset's distance from the grid closely.
  const int fine = run.base.grid > 0 ? kPlayedFine : 1;
  const std::int64_t longest = std::int64_t{LengthTable::kMaxTicks} * fine;
  std::unique_ptr<Quantiser> quantiser;
  if (run.base.grid > 0) {
    quantiser = std::make_unique<Quantiser>(split, run.base.grid, run.base.whole / 4,
                                            run.settings.triplets, fine);
  }
  NoteReceiver& first = quantiser ? static_cast<NoteReceiver&>(*quantiser) : split;
  NoteCollector collector(first, longest);
  TimeBase raw = run.base;
  raw.grid = 0;  // the quantiser snaps, beat by beat
  raw.whole *= fine;
  TrackReader reader = file.track(track);
  SmfEvent event;
  while (reader.next(event)) {
    if (event.kind != SmfEvent::Kind::kChannel || (event.status & 0x0F) != channel) continue;
    const int kind = event.status >> 4;
    if (kind == 0x9) {
      collector.note_on(raw.to_source(event.time), event.data1, event.data2);
    } else if (kind == 0x8) {
      collector.note_off(raw.to_source(event.time), event.data1);
    }
  }
  collector.finish(end * fine);
  if (quantiser) quantiser->finish();
  split.finish();
  if (collector.cut_notes() > 0) {
    run.messages.warn(info.name, 0,
                      std::to_string(collector.cut_notes()) +
                          " notes held longer than a triple-dotted whole note are cut there");
  }
  run.result.notes += split.notes();
  voices.finish(end);
}

// Exactly when the notes lie on the fine grid and the ticks fit; else on
// the grid asked for or found.
TimeBase choose_time_base(const SmfFile& file, const FileSurvey& survey,
                          const ImportSettings& settings) {
  TimeBase base;
  base.ticks_per_quarter = file.ticks_per_quarter();
  const int exact_whole = 4 * file.ticks_per_quarter();
  const bool on_grid =
      survey.on_fine_grid * 10 >= survey.note_ons * 9 && survey.on_beat_grid * 5 >= survey.note_ons;
  if (settings.grid == 0 && exact_whole >= 96 && exact_whole <= kLargestExactWhole && on_grid) {
    base.whole = exact_whole;
    return base;
  }
  base.whole = 192;
  if (settings.grid > 0) {
    base.grid = std::max(1, 192 / settings.grid);
  } else {
    base.grid = survey.off_sixteenths * 10 > survey.note_ons ? 6 : 12;
  }
  return base;
}

std::string lane_name(const FileSurvey& survey, int track, int channel, int lanes_in_track) {
  const TrackSurvey& t = survey.tracks[static_cast<std::size_t>(track)];
  std::string name = t.name;
  if (name.empty()) name = channel == kDrumChannel ? "Drums" : "Track " + std::to_string(track + 1);
  if (lanes_in_track > 1) name += " channel " + std::to_string(channel + 1);
  return name;
}

}  // namespace

ImportResult import_midi(std::span<const unsigned char> bytes, const ImportSettings& settings,
                         PartOutputs& outputs, ImportMessages& messages) {
  ImportResult result;
  SmfFile file;
  if (!file.open(bytes) || !file.check_events()) {
    result.error = file.error();
    return result;
  }
  const FileSurvey survey = survey_file(file);
  ImportSettings effective = settings;
  if (settings.grid == 0) effective.triplets = true;
  TimeBase base = choose_time_base(file, survey, settings);
  result.whole_ticks = base.whole;
  result.grid = base.grid;
  Conductor conductor;
  conductor.read(file, base);
  const LengthTable lengths(base.whole);

  // Every part ends with the bar that holds the last event.
  TimeBase raw = base;
  raw.grid = 0;
  const std::int64_t last = raw.to_source(survey.last_time);
  // Silences are written bar by bar: a file whose few notes lie far apart
  // would give sources out of all measure to what it holds.
  const std::uint64_t most_bars = kFewestBarsAllowed + kBarsPerNote * survey.note_ons;
  BarClock clock(conductor.times(), base.whole);
  std::uint64_t bars = 1;
  while (clock.next_bar() < last) {
    clock.advance();
    if (++bars > most_bars) {
      result.error = "the music lasts more than " + std::to_string(most_bars) +
                     " bars but holds only " + std::to_string(survey.note_ons) +
                     " notes: silences this long are not written";
      return result;
    }
  }
  const std::int64_t end = clock.next_bar();

  for (const TrackSurvey& track : survey.tracks) {
    if (result.piece_name.empty() && !track.name.empty() && !track.notes) {
      result.piece_name = track.name;
    }
  }
  Run run{effective, outputs, messages, conductor, lengths, base, result, {}};
  for (int t = 0; t < file.track_count(); ++t) {
    const TrackSurvey& track = survey.tracks[static_cast<std::size_t>(t)];
    if (!track.notes) {
      for (auto& [time, text] : track_texts(file, t, base)) run.loose_texts.push_back(text);
      continue;
    }
    const int lanes =
        static_cast<int>(std::count_if(track.channels.begin(), track.channels.end(),
                                       [](const ChannelSurvey& c) { return c.notes; }));
    bool first_lane = true;
    for (int c = 0; c < 16; ++c) {
      const ChannelSurvey& channel = track.channels[static_cast<std::size_t>(c)];
      if (!channel.notes) continue;
      PartInfo info;
      info.name = lane_name(survey, t, c, lanes);
      info.channel = c;
      info.program = channel.program;
      info.volume = channel.volume;
      info.pan = channel.pan;
      info.drums = c == kDrumChannel;
      convert_lane(run, file, t, c, info, first_lane, end);
      first_lane = false;
    }
  }
  if (result.piece_name.empty() && survey.tracks.size() == 1) {
    result.piece_name = survey.tracks[0].name;
  }
  return result;
}

}  // namespace nuvor::import
