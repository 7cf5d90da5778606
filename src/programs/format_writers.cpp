#include "programs/format_writers.hpp"

#include "core/fanout_sink.hpp"
#include "events/event_spool.hpp"
#include "events/piece_extent.hpp"
#include "formats/json/json_events_writer.hpp"
#include "formats/midi/midi_writer.hpp"
#include "formats/musicxml/musicxml_writer.hpp"
#include "formats/page/page_writer.hpp"
#include "formats/roll/piano_roll_writer.hpp"
#include "programs/playground_page.hpp"
#include "programs/roll_picture_files.hpp"

namespace nuvor {

namespace {

// The file head carries the track's length: written as 0 before the track,
// then filled in once the track is complete.
class MidiFileWriter final : public FormatWriter {
 public:
  MidiFileWriter(PatchableSink& file, std::int16_t whole_ticks, TextWriter& warnings)
      : file_(file),
        timing_(midi_timing(whole_ticks)),
        track_(file, warnings, whole_ticks, marked_track()) {
    const auto head = midi_file_head(timing_, 0);
    head_written_ = file.write(head.data(), head.size());
  }
  EventSink& events() override { return track_; }
  std::string finish() override {
    if (!track_.finish() || !head_written_) return "can't write";
    const auto head = midi_file_head(timing_, static_cast<std::uint32_t>(track_.track_bytes()));
    constexpr std::size_t kLengthAt = 18;  // the track chunk's length field
    if (!file_.patch(kLengthAt, head.data() + kLengthAt, head.size() - kLengthAt)) {
      return "can't write";
    }
    return {};
  }

 private:
  PatchableSink& file_;
  MidiTiming timing_;
  bool head_written_ = false;
  MidiTrackWriter track_;
};

// The roll's pictures are files named after the output, each one more
// output of its group (roll_picture_files.hpp). The layout comes from the
// piece's pitch range and length, so the events wait in a spool while the
// compile measures them, and are drawn from it at the end.
class PianoRollFileWriter final : public FormatWriter {
 public:
  PianoRollFileWriter(ByteSink& file, std::int16_t whole_ticks, TextWriter& warnings,
                      const OutputPlace& place, const EventPlace* places)
      : whole_ticks_(whole_ticks),
        warnings_(warnings),
        pictures_(file, place),
        keeps_places_(places != nullptr),
        spool_(places) {}
  EventSink& events() override { return both_; }
  std::string finish() override {
    roll_ = std::make_unique<PianoRollWriter>(pictures_, whole_ticks_, extent_,
                                              std::span<const RollPart>{},
                                              keeps_places_ ? &replayed_ : nullptr);
    if (!spool_.replay(*roll_, &replayed_)) {
      roll_->finish();
      return "can't keep the piece in a temporary file for";
    }
    const bool written = roll_->finish();
    if (roll_->cut_short())
      warnings_.write("piano roll: the piece is longer than the picture shows\n");
    if (written) return {};
    return pictures_.problem().empty()
               ? "can't write"
               : pictures_.problem() + "; nothing was written: it is a picture of the piano roll";
  }
  std::vector<WrittenFile> further_files() const override { return pictures_.further_files(); }

 private:
  std::int16_t whole_ticks_;
  TextWriter& warnings_;
  RollPictureFiles pictures_;
  bool keeps_places_;
  EventPlace replayed_;  // the place of the event replayed, which the roll reads
  PieceExtent extent_;
  EventSpool spool_;
  FanoutSink both_{&extent_, &spool_};
  std::unique_ptr<PianoRollWriter> roll_;
};

// A page is titled with its source's file name, without the folders.
std::string title_of(const PieceSource& source) {
  if (source.file == nullptr) return {};
  const std::string& name = source.file->display_name();
  return name.substr(name.rfind('/') + 1);
}

// The page's roll is laid out from the piece's range and length, so the
// events and their places wait in a spool while the compile measures them;
// the text is the copy of the source kept as the compile read it.
class PageFileWriter final : public FormatWriter {
 public:
  PageFileWriter(ByteSink& file, std::int16_t whole_ticks, TextWriter& warnings,
                 const PieceSource& source)
      : text_(file),
        whole_ticks_(whole_ticks),
        warnings_(warnings),
        source_(source),
        spool_(source.places) {}
  EventSink& events() override { return both_; }
  std::string finish() override {
    EventPlace replayed;
    auto page = std::make_unique<PageWriter>(text_, title_of(source_), whole_ticks_, extent_,
                                             &replayed, source_.page_sound);
    const bool replayed_all = spool_.replay(*page, &replayed);
    if (source_.text == nullptr || source_.text->failed()) return "can't read the source for";
    CopyingSource::Replay bytes(*source_.text);
    const bool written = page->finish(bytes);
    if (page->cut_short()) warnings_.write("page: the piece is longer than the piano roll shows\n");
    if (!replayed_all) return "can't keep the piece in a temporary file for";
    if (bytes.failed()) return "can't read the source for";
    return written ? std::string() : "can't write";
  }

 private:
  TextWriter text_;
  std::int16_t whole_ticks_;
  TextWriter& warnings_;
  PieceSource source_;
  PieceExtent extent_;
  EventSpool spool_;
  FanoutSink both_{&extent_, &spool_};
};

// The playground page with the source as the text it opens with; the page
// compiles the text itself, so the events are not needed.
class PlaygroundFileWriter final : public FormatWriter {
 public:
  PlaygroundFileWriter(ByteSink& file, const PieceSource& source) : file_(file), source_(source) {}
  EventSink& events() override { return nowhere_; }
  std::string finish() override {
    const std::string_view page = playground_page();
    if (page.empty()) {
      return "this nvs2mid was built without the playground page (make playground, then build "
             "nvs2mid again); can't write";
    }
    if (source_.text == nullptr || source_.text->failed()) return "can't read the source for";
    CopyingSource::Replay bytes(*source_.text);
    const std::string problem = write_playground_page(page, file_, title_of(source_), bytes);
    if (bytes.failed()) return "can't read the source for";
    return problem;
  }

 private:
  ByteSink& file_;
  PieceSource source_;
  FanoutSink nowhere_{};
};

// The events with their places, one JSON object a line.
class EventsFileWriter final : public FormatWriter {
 public:
  EventsFileWriter(ByteSink& file, std::int16_t whole_ticks, const EventPlace& place)
      : text_(file), events_(text_, whole_ticks, place) {}
  EventSink& events() override { return events_; }
  std::string finish() override {
    text_.flush();
    return text_.failed() ? "can't write" : std::string();
  }

 private:
  TextWriter text_;
  JsonEventsWriter events_;
};

// The clef follows the piece's range, so the events wait in a spool while
// the compile measures it, and are written from it at the end.
class MusicXmlFileWriter final : public FormatWriter {
 public:
  MusicXmlFileWriter(ByteSink& file, std::int16_t whole_ticks, TextWriter& warnings)
      : file_(file), whole_ticks_(whole_ticks), warnings_(warnings) {}
  EventSink& events() override { return both_; }
  std::string finish() override {
    MusicXmlWriter score(file_, warnings_, settings());
    const bool replayed = spool_.replay(score);
    const bool written = score.finish();
    if (!replayed) return "can't keep the piece in a temporary file for";
    return written ? std::string() : "can't write";
  }

 private:
  MusicXmlSettings settings() const {
    MusicXmlSettings settings;
    settings.whole_ticks = whole_ticks_;
    if (extent_.has_notes()) {
      settings.lowest = extent_.lowest();
      settings.highest = extent_.highest();
    }
    return settings;
  }

  ByteSink& file_;
  std::int16_t whole_ticks_;
  TextWriter& warnings_;
  PieceExtent extent_;
  EventSpool spool_;
  FanoutSink both_{&extent_, &spool_};
};

// libsndfile's reason, as a clause: "this file format does not support pipe
// write".
std::string sound_file_reason(std::string_view reason) {
  if (reason.starts_with("Error : ")) reason.remove_prefix(8);
  while (reason.ends_with('.')) reason.remove_suffix(1);
  return std::string(reason);
}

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
  AudioFileWriter(OutputFormat format, OutputFile& file, std::int16_t whole_ticks,
                  TextWriter& warnings, std::unique_ptr<SoundProcess> audio)
      : audio_(std::move(audio)),
        open_problem_(audio_->open_fd(file.fd(), encoding_of(format), std::string(kSoundFileMark))),
        track_(audio_->track(), warnings, whole_ticks) {}
  EventSink& events() override { return track_; }
  std::string finish() override {
    if (!open_problem_.empty()) return sound_file_problem() + "; can't write";
    track_.finish();
    report_ = audio_->finish();
    if (report_.written) return {};
    return audio_->problem().empty() ? "can't write" : audio_->problem() + "; can't write";
  }
  std::string details() const override { return audio_report_text(report_, audio_->rate()); }

 private:
  std::string sound_file_problem() const { return sound_file_reason(open_problem_); }

  std::unique_ptr<SoundProcess> audio_;
  std::string open_problem_;
  MidiTrackWriter track_;
  RenderReport report_;
};

}  // namespace

std::unique_ptr<FormatWriter> make_format_writer(OutputFormat format, OutputFile& file,
                                                 std::int16_t whole_ticks, TextWriter& warnings,
                                                 const OutputPlace& place,
                                                 const PieceSource& source,
                                                 std::unique_ptr<SoundProcess> audio) {
  switch (format) {
    case OutputFormat::kMidi:
      return std::make_unique<MidiFileWriter>(file, whole_ticks, warnings);
    case OutputFormat::kPianoRoll:
      return std::make_unique<PianoRollFileWriter>(file, whole_ticks, warnings, place,
                                                   source.places);
    case OutputFormat::kPage:
      return std::make_unique<PageFileWriter>(file, whole_ticks, warnings, source);
    case OutputFormat::kEvents:
      return std::make_unique<EventsFileWriter>(file, whole_ticks, *source.places);
    case OutputFormat::kPlayground:
      return std::make_unique<PlaygroundFileWriter>(file, source);
    case OutputFormat::kMusicXml:
      return std::make_unique<MusicXmlFileWriter>(file, whole_ticks, warnings);
    case OutputFormat::kWav:
    case OutputFormat::kFlac:
    case OutputFormat::kOgg:
      if (!audio) return nullptr;
      return std::make_unique<AudioFileWriter>(format, file, whole_ticks, warnings,
                                               std::move(audio));
  }
  return nullptr;
}

std::string write_sound_of_midi_file(OutputFormat format, OutputFile& file, int midi_fd,
                                     SoundProcess& audio, std::string& details) {
  if (const std::string problem =
          audio.open_fd(file.fd(), encoding_of(format), std::string(kSoundFileMark));
      !problem.empty()) {
    return sound_file_reason(problem) + "; can't write";
  }
  audio.play_file(midi_fd);
  const RenderReport report = audio.finish();
  if (!audio.problem().empty()) return audio.problem() + "; can't write";
  if (!report.written) return "can't write";
  details = audio_report_text(report, audio.rate());
  return {};
}

}  // namespace nuvor
