/*
 * Checks a file's first bytes at fixed offsets, without walking its chunks.
 */
#include "formats/midi/midi_mark.hpp"

namespace nuvor {

bool carries_midi_mark(std::string_view head) {
  // Explicit lengths keep the zero bytes, where a plain literal would end.
  constexpr std::string_view kHeader("MThd\0\0\0\6", 8);
  constexpr std::string_view kFormatZeroOneTrack("\0\0\0\1", 4);
  constexpr std::string_view kFormatOne("\0\1", 2);
  constexpr std::size_t kFirstTrack = 14;
  constexpr std::size_t kFirstEvent = kFirstTrack + 8;
  // With 22 + 20 = 42 bytes present, every substr below is whole.
  if (!head.starts_with(kHeader) || head.size() < kFirstEvent + kMidiMarkEvent.size()) return false;
  const bool layout = head.substr(8, 4) == kFormatZeroOneTrack || head.substr(8, 2) == kFormatOne;
  return layout && head.substr(kFirstTrack, 4) == "MTrk" &&
         head.substr(kFirstEvent, kMidiMarkEvent.size()) == kMidiMarkEvent;
}

}  // namespace nuvor
