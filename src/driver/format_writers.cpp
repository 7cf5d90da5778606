/*
 * Gives each output format a FormatWriter, which takes the compile's events through events() and
 * is then closed with finish(), where an empty string means success and other text is the reason
 * for failure. The writers are built from a PieceMeasure taken beforehand, because some of them
 * need the length or the range before the first event arrives. Sound goes through an AudioOutput,
 * fed either by a compile's MIDI track or, in write_sound_of_midi_file, by a MIDI file that
 * already exists.
 */
#include "driver/format_writers.hpp"

#include "audio/midi_file_player.hpp"
#include "driver/roll_picture_files.hpp"
#include "output/json_events_writer.hpp"
#include "output/midi_writer.hpp"
#include "output/musicxml/musicxml_writer.hpp"
#include "output/page_writer.hpp"

namespace nuvor {

namespace {

// The file head carries the track's length, measured by the first compile.
class MidiFileWriter final : public FormatWriter {
 public:
  MidiFileWriter(ByteSink& file, const PieceMeasure& measure, TextWriter& warnings)
      : expected_bytes_(measure.midi_track_bytes), track_(file, warnings, measure.whole_ticks) {
    // The head has to be in the file before track_ receives an event, so it is written here. A
    // constructor can't return the result, so head_written_ keeps it for finish().
    const auto head = midi_file_head(midi_timing(measure.whole_ticks),
                                     static_cast<std::uint32_t>(measure.midi_track_bytes));
    head_written_ = file.write(head.data(), head.size());
  }
  EventSink& events() override { return track_; }
  std::string finish() override {
    // track_.finish() stands first so that it runs even when the head failed. The byte count is
    // compared only after it, when the track is complete: a different count means that the length
    // already written in the head is wrong, and this is reported ahead of a write failure.
    const bool written = track_.finish() && head_written_;
    if (track_.track_bytes() != expected_bytes_) return "the source changed while it was read";
    return written ? std::string() : "can't write";
  }

 private:
  std::uint64_t expected_bytes_;
  bool head_written_ = false;
  MidiTrackWriter track_;
};

// The roll's pictures are files named after the output (roll_picture_files.hpp).
class PianoRollFileWriter final : public FormatWriter {
 public:
  PianoRollFileWriter(ByteSink& file, const PieceMeasure& measure, TextWriter& warnings,
                      const OutputPlace& place, const WriterContext& context)
      : warnings_(warnings), pictures_(file, place) {
    // The roll writes through pictures_, which is declared before roll_ and so outlives it.
    roll_ = std::make_unique<PianoRollWriter>(pictures_, measure.whole_ticks, measure.extent);
    roll_->follow_places(context.place);
  }
  EventSink& events() override { return *roll_; }
  std::string finish() override {
    const bool written = roll_->finish();
    // The warning is given whether or not the write succeeded, since a picture that was cut short
    // is no failure.
    if (roll_->cut_short())
      warnings_.write("piano roll: the piece is longer than the picture shows\n");
    if (written) return {};
    return pictures_.problem().empty() ? "can't write"
                                       : pictures_.problem() + "; the piano roll stops in";
  }
  std::vector<WrittenFile> further_files() const override { return pictures_.further_files(); }

 private:
  TextWriter& warnings_;
  RollPictureFiles pictures_;
  std::unique_ptr<PianoRollWriter> roll_;
};

// The events with their places, one JSON object a line.
class EventsFileWriter final : public FormatWriter {
 public:
  EventsFileWriter(ByteSink& file, const PieceMeasure& measure, const EventPlace& place)
      : text_(file), events_(text_, measure.whole_ticks, place) {}
  EventSink& events() override { return events_; }
  std::string finish() override {
    // Flushed before failed() is asked, as text still in the buffer could otherwise fail
    // unnoticed.
    text_.flush();
    return text_.failed() ? "can't write" : std::string();
  }

 private:
  TextWriter text_;
  JsonEventsWriter events_;
};

class PageFileWriter final : public FormatWriter {
 public:
  PageFileWriter(ByteSink& file, const PieceMeasure& measure, const WriterContext& context)
      : text_(file),
        page_(text_, measure.whole_ticks, *context.place, context.title, context.audio),
        source_(*context.source) {}
  EventSink& events() override { return page_; }
  std::string finish() override {
    page_.finish(source_);
    text_.flush();
    return text_.failed() ? "can't write" : std::string();
  }

 private:
  TextWriter text_;
  PageWriter page_;
  SourceLines& source_;
};

// The clef follows the range the first compile measured.
class MusicXmlFileWriter final : public FormatWriter {
 public:
  MusicXmlFileWriter(ByteSink& file, const PieceMeasure& measure, TextWriter& warnings)
      : score_(file, warnings, settings_for(measure)) {}
  EventSink& events() override { return score_; }
  std::string finish() override { return score_.finish() ? std::string() : "can't write"; }

 private:
  static MusicXmlSettings settings_for(const PieceMeasure& measure) {
    MusicXmlSettings settings;
    settings.whole_ticks = measure.whole_ticks;
    // A piece without notes has no range to give, so lowest and highest keep the defaults of
    // MusicXmlSettings.
    if (measure.extent.has_notes()) {
      settings.lowest = measure.extent.lowest();
      settings.highest = measure.extent.highest();
    }
    return settings;
  }

  MusicXmlWriter score_;
};

// libsndfile's reason, as a clause: "this file format does not support pipe
// write".
std::string sound_file_reason(std::string_view reason) {
  // 8 is the length of "Error : ". Prefix and full stops go so that the callers can add "; can't
  // write" to the reason.
  if (reason.starts_with("Error : ")) reason.remove_prefix(8);
  while (reason.ends_with('.')) reason.remove_suffix(1);
  return std::string(reason);
}

// Meant for the three sound formats; kWav takes the default branch.
AudioEncoding encoding_of(OutputFormat format) {
  switch (format) {
    case OutputFormat::kFlac:
      return AudioEncoding::kFlac;
    case OutputFormat::kOgg:
      return AudioEncoding::kOggVorbis;
    default:
      return AudioEncoding::kWav;
  }
}

// The MIDI writer's track goes to the synthesiser instead of a file: the
// sound plays the very events the MIDI file holds. libsndfile writes the
// file itself, on the descriptor, since it seeks back to finish the header.
class AudioFileWriter final : public FormatWriter {
 public:
  // The parameter audio is empty once audio_ has been initialised, so the later members go through
  // audio_, which must stay declared first. A failure to open is only stored here; finish()
  // reports it, and events() can be called in the meantime.
  AudioFileWriter(OutputFormat format, OutputFile& file, const PieceMeasure& measure,
                  TextWriter& warnings, std::unique_ptr<AudioOutput> audio)
      : audio_(std::move(audio)),
        open_problem_(audio_->open_fd(file.fd(), encoding_of(format), std::string(kSoundFileMark))),
        track_(audio_->track(), warnings, measure.whole_ticks) {}
  EventSink& events() override { return track_; }
  std::string finish() override {
    if (!open_problem_.empty()) return sound_file_problem() + "; can't write";
    // The track is finished before the sound, so that whatever it still sends at its end reaches
    // the synthesiser. The outcome is taken from the report, which details() also reads and which
    // is filled only here.
    track_.finish();
    report_ = audio_->finish();
    return report_.written ? std::string() : "can't write";
  }
  std::string details() const override { return audio_report_text(report_, audio_->rate()); }

 private:
  std::string sound_file_problem() const { return sound_file_reason(open_problem_); }

  std::unique_ptr<AudioOutput> audio_;
  std::string open_problem_;
  MidiTrackWriter track_;
  RenderReport report_;
};

}  // namespace

// The writer keeps references to what it is given, so file and warnings must outlive it, while
// audio passes into its ownership. The result is nullptr for a sound format without audio. For
// kEvents and kPage, context.place must be set.
std::unique_ptr<FormatWriter> make_format_writer(OutputFormat format, OutputFile& file,
                                                 const PieceMeasure& measure, TextWriter& warnings,
                                                 const OutputPlace& place,
                                                 const WriterContext& context,
                                                 std::unique_ptr<AudioOutput> audio) {
  switch (format) {
    case OutputFormat::kMidi:
      return std::make_unique<MidiFileWriter>(file, measure, warnings);
    case OutputFormat::kPianoRoll:
      return std::make_unique<PianoRollFileWriter>(file, measure, warnings, place, context);
    case OutputFormat::kMusicXml:
      return std::make_unique<MusicXmlFileWriter>(file, measure, warnings);
    case OutputFormat::kWav:
    case OutputFormat::kFlac:
    case OutputFormat::kOgg:
      if (!audio) return nullptr;
      return std::make_unique<AudioFileWriter>(format, file, measure, warnings, std::move(audio));
    case OutputFormat::kEvents:
      return std::make_unique<EventsFileWriter>(file, measure, *context.place);
    case OutputFormat::kPage:
      return std::make_unique<PageFileWriter>(file, measure, context);
  }
  return nullptr;
}

// A plain function with a void pointer, to serve as the callback of play_midi_file. The pointer
// must be the AudioOutput passed along with it.
static bool still_writing(void* audio) {
  return static_cast<AudioOutput*>(audio)->writing();
}

std::string write_sound_of_midi_file(OutputFormat format, OutputFile& file, int midi_fd,
                                     AudioOutput& audio, std::string& details) {
  if (const std::string problem =
          audio.open_fd(file.fd(), encoding_of(format), std::string(kSoundFileMark));
      !problem.empty()) {
    return sound_file_reason(problem) + "; can't write";
  }
  const std::string problem = play_midi_file(midi_fd, audio.events(), &still_writing, &audio);
  // The sound is finished even when playing the MIDI file failed, because the sound file is
  // already open by then. The MIDI problem is reported ahead of a failed write, and details is
  // changed only on success.
  const RenderReport report = audio.finish();
  if (!problem.empty()) return problem + "; can't write";
  if (!report.written) return "can't write";
  details = audio_report_text(report, audio.rate());
  return {};
}

}  // namespace nuvor
