// The page a live session serves: the written page's header, controls and
// styles, an empty roll and text, and the live script, which draws the roll
// on a canvas and fills the text from the music each event brings
// (live/live_page_script.hpp). The page does not change between versions.
#pragma once

#include <string>
#include <string_view>

namespace nuvor {

// The page titled `title` (the piece's name, escaped here) with `script`;
// with the SoundFont player (/player.js) when `sound`, the SoundFont's
// name, is not "".
std::string live_page(std::string_view title, std::string_view script, std::string_view sound);

}  // namespace nuvor
