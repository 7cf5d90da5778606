#include "live/player_bundle.hpp"

// The bundle's bytes, put in by the assembler from the file the build
// names (NUVOR_PLAYER_BUNDLE).
asm(".section .rodata\n"
    ".global nuvor_player_bundle_start\n"
    ".global nuvor_player_bundle_end\n"
    "nuvor_player_bundle_start:\n"
    ".incbin \"" NUVOR_PLAYER_BUNDLE
    "\"\n"
    "nuvor_player_bundle_end:\n"
    ".previous\n");

extern "C" const char nuvor_player_bundle_start[];
extern "C" const char nuvor_player_bundle_end[];

namespace nuvor {

std::string_view player_bundle() {
  return std::string_view(
      nuvor_player_bundle_start,
      static_cast<std::size_t>(nuvor_player_bundle_end - nuvor_player_bundle_start));
}

}  // namespace nuvor
