// How a sound file nvs2mid wrote is known by its first bytes: the
// container's own mark, then nvs2mid named as the software in the header (a
// WAV file's INFO list, a FLAC or Vorbis comment), which lies within the
// first bytes. Header only: the programs that check a file before writing
// it need not load the sound libraries.
#pragma once

#include <string_view>

namespace nuvor {

// What a sound file written by nvs2mid names as its software, in its header.
inline constexpr std::string_view kSoundFileMark = "nvs2mid (NUVOR)";

inline bool names_nvs2mid(std::string_view head) {
  return head.find(kSoundFileMark) != std::string_view::npos;
}

// A RIFF file of the WAVE form, or an RF64 one (a WAV file past 4 GiB).
inline bool is_our_wav(std::string_view head) {
  return head.size() >= 12 && (head.starts_with("RIFF") || head.starts_with("RF64")) &&
         head.substr(8, 4) == "WAVE" && names_nvs2mid(head);
}

inline bool is_our_flac(std::string_view head) {
  return head.starts_with("fLaC") && names_nvs2mid(head);
}

inline bool is_our_ogg(std::string_view head) {
  return head.starts_with("OggS") && names_nvs2mid(head);
}

}  // namespace nuvor
