/*
 * Joins the MIDI track writer to the sound process, so that a piece's events come out as a sound
 * file, and offers one factory for each encoding. The output is opened in the process as the
 * writer is built; events then stream through the track, and finish() ends the track before it
 * asks for the report. A MIDI file that is already whole skips the track writer and is handed over
 * by its descriptor.
 */
#include "formats/sound/sound_file_writer.hpp"

#include "formats/midi/midi_writer.hpp"

namespace nuvor {

namespace {

// libsndfile's reason, as a clause: "this file format does not support pipe
// write".
std::string sound_file_reason(std::string_view reason) {
  // The prefix is 8 characters long, so "Error : No space." becomes "No space".
  if (reason.starts_with("Error : ")) reason.remove_prefix(8);
  while (reason.ends_with('.')) reason.remove_suffix(1);
  return std::string(reason);
}

// The MIDI writer's track goes to the synthesiser instead of a file: the
// sound plays the very events the MIDI file holds. libsndfile writes the
// file itself, on the descriptor, since it seeks back to finish the header.
class AudioFileWriter final : public FormatWriter {
 public:
  AudioFileWriter(AudioEncoding encoding, OutputFile& file, std::int16_t whole_ticks,
                  TextWriter& warnings, std::unique_ptr<SoundProcess> audio,
                  const PieceSource& source)
      : audio_(std::move(audio)),
        open_problem_(audio_->open_fd(file.fd(), encoding, std::string(kSoundFileMark))),
        track_(audio_->track(), warnings, whole_ticks) {
    if (source.file != nullptr) track_.place_warnings(source.file->display_name(), source.places);
  }
  EventSink& events() override { return track_; }
  std::string finish() override {
    // A failed open is kept from the constructor and told only here; the process is not asked to
    // finish, and its destructor ends the child.
    if (!open_problem_.empty()) return sound_file_reason(open_problem_) + "; can't write";
    track_.finish();
    report_ = audio_->finish();
    if (report_.written) return {};
    // The process's own reason is preferred; the bare text is for a file that was not written
    // though no reason came back.
    return audio_->problem().empty() ? "can't write" : audio_->problem() + "; can't write";
  }
  // Meaningful only after finish() has filled report_.
  std::string details() const override { return audio_report_text(report_, audio_->rate()); }

 private:
  // Must stay the first member: open_problem_ and track_ are initialised from it, in the order of
  // declaration, and the track goes on writing into it.
  std::unique_ptr<SoundProcess> audio_;
  std::string open_problem_;
  MidiTrackWriter track_;
  RenderReport report_;
};

std::unique_ptr<FormatWriter> make_sound_file_writer(AudioEncoding encoding, WriterSetup& setup) {
  // Without a sound process there is no writer. The process is moved out of `setup`, so one setup
  // makes one sound writer.
  if (!setup.audio) return nullptr;
  return std::make_unique<AudioFileWriter>(encoding, setup.file, setup.whole_ticks, setup.warnings,
                                           std::move(setup.audio), setup.source);
}

}  // namespace

bool looks_like_our_wav(std::string_view head) {
  return is_our_wav(head);
}

bool looks_like_our_flac(std::string_view head) {
  return is_our_flac(head);
}

bool looks_like_our_ogg(std::string_view head) {
  return is_our_ogg(head);
}

std::unique_ptr<FormatWriter> make_wav_file_writer(WriterSetup& setup) {
  return make_sound_file_writer(AudioEncoding::kWav, setup);
}

std::unique_ptr<FormatWriter> make_flac_file_writer(WriterSetup& setup) {
  return make_sound_file_writer(AudioEncoding::kFlac, setup);
}

std::unique_ptr<FormatWriter> make_ogg_file_writer(WriterSetup& setup) {
  return make_sound_file_writer(AudioEncoding::kOggVorbis, setup);
}

std::string write_sound_of_midi_file(AudioEncoding encoding, OutputFile& file, int midi_fd,
                                     SoundProcess& audio, std::string& details) {
  if (const std::string problem = audio.open_fd(file.fd(), encoding, std::string(kSoundFileMark));
      !problem.empty()) {
    return sound_file_reason(problem) + "; can't write";
  }
  // The result is not looked at, because a problem with the MIDI file arrives with the report and
  // shows in problem() after finish().
  audio.play_file(midi_fd);
  const RenderReport report = audio.finish();
  if (!audio.problem().empty()) return audio.problem() + "; can't write";
  if (!report.written) return "can't write";
  // Set on success only; after a failure the caller's `details` is left as it was.
  details = audio_report_text(report, audio.rate());
  return {};
}

}  // namespace nuvor
