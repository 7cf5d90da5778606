// libFuzzer target: the piece file's reader on arbitrary bytes. Every source
// named exists for odd-length paths, so that both the reading of settings
// and the handing out of channels are reached, voices among them. A crash, a sanitizer report or
// a failed check (a trap) is the finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "piece/piece_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nuvor::PieceFileResult result = nuvor::parse_piece_file(
      text, "fuzz.piece", [](const std::string& path) { return path.size() % 2 == 1; });
  // A file is either played whole or not at all, and every channel is a channel.
  if (result.ok() == result.piece.parts.empty()) __builtin_trap();
  for (const nuvor::PiecePart& part : result.piece.parts) {
    if (part.channel > 15 || (part.drums && part.channel != nuvor::kDrumChannel)) __builtin_trap();
    // At most four voices, none on drums, each on its part's channel.
    if (part.voices.size() + 1 > nuvor::kMostVoices || (part.drums && !part.voices.empty())) {
      __builtin_trap();
    }
    for (std::size_t i = 0; i < part.voices.size(); ++i) {
      const nuvor::PiecePart& voice = part.voices[i];
      if (voice.channel != part.channel || voice.voice != static_cast<int>(i) + 2 ||
          !voice.voices.empty()) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
