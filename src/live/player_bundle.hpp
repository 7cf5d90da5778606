// The live page's SoundFont player (src/live/player/player.bundle.js),
// held in the program itself so that the server needs no file beside it.
#pragma once

#include <string_view>

namespace nuvor {

std::string_view player_bundle();

}  // namespace nuvor
