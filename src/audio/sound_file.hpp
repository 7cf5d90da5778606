// Sound files written through libsndfile, one block of frames at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct sf_private_tag;  // libsndfile's SNDFILE

namespace nuvor {

// A kind of sound file, chosen by the file name's extension.
struct AudioFormat {
  std::string_view extension;  // with its dot, lower case
  std::string_view name;       // for messages
  int sndfile_format;          // libsndfile's major format and encoding
};

// The format whose extension ends `path` (".wav", ".flac" or ".ogg", in any
// case), or nullptr.
const AudioFormat* audio_format_for(std::string_view path);

// Every format, for usage texts and the tests.
std::string_view audio_extensions();  // ".wav, .flac, .ogg"

class SoundFileWriter {
 public:
  SoundFileWriter() = default;
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Opens the file by its name, or on a descriptor open for writing (and
  // reading, which the formats with a header to finish need); the
  // descriptor stays the caller's. Returns "" when open, else why not.
  std::string open_path(const std::string& path, const AudioFormat& format, int rate, int channels);
  std::string open_fd(int fd, const AudioFormat& format, int rate, int channels);

  // Frames of interleaved samples between -1 and 1.
  bool write(const float* samples, std::size_t frames);
  // Completes the header and closes; false when anything failed (or the
  // file was never open).
  bool close();

 private:
  std::string opened(sf_private_tag* file);

  sf_private_tag* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace nuvor
