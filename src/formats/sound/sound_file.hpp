// Sound files written through libsndfile, one block of frames at a time.
#pragma once

#include <cstddef>
#include <string>

struct sf_private_tag;  // libsndfile's SNDFILE

namespace nuvor {

struct SndfileCalls;

// The kinds of sound file written; which one a file name asks for is the
// command's business.
enum class AudioEncoding {
  kWav,        // 16-bit samples, as on a CD; RF64 past 4 GiB
  kFlac,       // the same, losslessly compressed
  kOggVorbis,  // lossy, small
};

class SoundFileWriter {
 public:
  SoundFileWriter() = default;
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Opens the file by its name, or on a descriptor open for writing (a
  // regular file: the header is finished by seeking back); the descriptor
  // stays the caller's. `software` is stored in the file's header as the
  // program that wrote it. Returns "" when open, else why not.
  std::string open_path(const std::string& path, AudioEncoding encoding, int rate, int channels,
                        const std::string& software = {});
  std::string open_fd(int fd, AudioEncoding encoding, int rate, int channels,
                      const std::string& software = {});

  // Frames of interleaved samples between -1 and 1.
  bool write(const float* samples, std::size_t frames);
  // Completes the header and closes; false when anything failed (or the
  // file was never open).
  bool close();

 private:
  std::string opened(sf_private_tag* file, AudioEncoding encoding, const std::string& software);

  const SndfileCalls* sndfile_ = nullptr;  // set when a file is opened
  sf_private_tag* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace nuvor
