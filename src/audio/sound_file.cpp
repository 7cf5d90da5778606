/*
 * Writes blocks of float frames to a sound file through libsndfile. A path's extension picks a row
 * of the format table, whose code goes into the SF_INFO for opening by name or by descriptor. Both
 * ways of opening end in the same step, which keeps the handle or returns the error text. Any
 * failed write is remembered, so the result of closing speaks for the whole file.
 */
#include "audio/sound_file.hpp"

#include <sndfile.h>

#include <array>

namespace nuvor {

namespace {

// 16-bit samples where the format holds samples, as a CD does.
const std::array<AudioFormat, 3> kFormats = {{
    {".wav", "WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {".flac", "FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {".ogg", "Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
}};

bool ends_with_folded(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  // Only the tail as long as the suffix is left to compare. Just the path's side is folded, so the
  // suffix must be lower case already.
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = text[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != suffix[i]) return false;
  }
  return true;
}

SF_INFO info_for(const AudioFormat& format, int rate, int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format.sndfile_format;
  return info;
}

}  // namespace

const AudioFormat* audio_format_for(std::string_view path) {
  for (const AudioFormat& format : kFormats) {
    // The pointer leads into the static table, so callers may keep it.
    if (ends_with_folded(path, format.extension)) return &format;
  }
  return nullptr;
}

std::string_view audio_extensions() {
  return ".wav, .flac, .ogg";
}

SoundFileWriter::~SoundFileWriter() {
  // The result is lost here; call close() first to learn of a failure.
  close();
}

std::string SoundFileWriter::open_path(const std::string& path, const AudioFormat& format, int rate,
                                       int channels) {
  SF_INFO info = info_for(format, rate, channels);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  return opened(file);
}

std::string SoundFileWriter::open_fd(int fd, const AudioFormat& format, int rate, int channels) {
  SF_INFO info = info_for(format, rate, channels);
  // SF_FALSE keeps sf_close from closing the caller's descriptor.
  SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  return opened(file);
}

std::string SoundFileWriter::opened(SNDFILE* file) {
  // With no handle, libsndfile reports the error of the failed open.
  if (file == nullptr) return sf_strerror(nullptr);
  file_ = file;
  // Samples arrive already limited to -1..1; libsndfile would otherwise
  // let a sample just past full scale wrap round when it becomes an integer.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return {};
}

bool SoundFileWriter::write(const float* samples, std::size_t frames) {
  if (file_ == nullptr || failed_) return false;
  const auto count = static_cast<sf_count_t>(frames);
  // Counts are in frames, not samples: 512 stereo frames read 1024 floats.
  if (sf_writef_float(file_, samples, count) != count) failed_ = true;
  return !failed_;
}

bool SoundFileWriter::close() {
  if (file_ == nullptr) return false;
  if (sf_close(file_) != 0) failed_ = true;
  // A second close, or the destructor after one, finds nothing to do.
  file_ = nullptr;
  return !failed_;
}

}  // namespace nuvor
