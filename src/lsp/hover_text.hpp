// What the hover says about the element under the cursor, in Markdown: a
// note's name and number, when it sounds and for how long and where its
// length came from; what a directive sets; a bar line's bar and whether it
// fits its time signature.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "lsp/music_index.hpp"
#include "lsp/text_document.hpp"

namespace nuvor::lsp {

struct HoverText {
  std::string markdown;
  SourcePlace from;  // the element's first character
  SourcePlace to;    // just past its last
};

// The hover at `at`, or none where nothing stands.
std::optional<HoverText> hover_at(const TextDocument& document, const MusicIndex& index,
                                  SourcePlace at);

}  // namespace nuvor::lsp
