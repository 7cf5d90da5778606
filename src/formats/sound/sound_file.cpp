#include "formats/sound/sound_file.hpp"

#include "formats/sound/sound_libraries.hpp"

namespace nuvor {

namespace {

int sndfile_format(AudioEncoding encoding) {
  switch (encoding) {
    case AudioEncoding::kWav:
      // RF64 is a WAV file whose sizes take 64 bits; with the automatic
      // downgrade set below, a file that stays under 4 GiB is written as a
      // plain RIFF WAVE file, so only one past it is RF64.
      return SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    case AudioEncoding::kFlac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioEncoding::kOggVorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  }
  return SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
}

SF_INFO info_for(AudioEncoding encoding, int rate, int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = sndfile_format(encoding);
  return info;
}

}  // namespace

SoundFileWriter::~SoundFileWriter() {
  close();
}

std::string SoundFileWriter::open_path(const std::string& path, AudioEncoding encoding, int rate,
                                       int channels, const std::string& software) {
  std::string problem;
  sndfile_ = sndfile_calls(problem);
  if (sndfile_ == nullptr) return problem;
  SF_INFO info = info_for(encoding, rate, channels);
  SNDFILE* file = sndfile_->open(path.c_str(), SFM_WRITE, &info);
  return opened(file, encoding, software);
}

std::string SoundFileWriter::open_fd(int fd, AudioEncoding encoding, int rate, int channels,
                                     const std::string& software) {
  std::string problem;
  sndfile_ = sndfile_calls(problem);
  if (sndfile_ == nullptr) return problem;
  SF_INFO info = info_for(encoding, rate, channels);
  SNDFILE* file = sndfile_->open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  return opened(file, encoding, software);
}

std::string SoundFileWriter::opened(SNDFILE* file, AudioEncoding encoding,
                                    const std::string& software) {
  if (file == nullptr) return sndfile_->strerror(nullptr);
  file_ = file;
  // Set before the first samples, so that it goes in the header.
  if (!software.empty()) sndfile_->set_string(file_, SF_STR_SOFTWARE, software.c_str());
  // Samples arrive already limited to -1..1; libsndfile would otherwise
  // let a sample just past full scale wrap round when it becomes an integer.
  sndfile_->command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // A WAV file past 4 GiB would wrap its 32-bit sizes; RF64 holds them.
  if (encoding == AudioEncoding::kWav)
    sndfile_->command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  return {};
}

bool SoundFileWriter::write(const float* samples, std::size_t frames) {
  if (file_ == nullptr || failed_) return false;
  const auto count = static_cast<sf_count_t>(frames);
  if (sndfile_->writef_float(file_, samples, count) != count) failed_ = true;
  return !failed_;
}

bool SoundFileWriter::close() {
  if (file_ == nullptr) return false;
  if (sndfile_->close(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace nuvor
