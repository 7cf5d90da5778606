// One source compiled as nvs2mid compiles it, with places: the messages it
// gives (warnings, syntax errors with the bracket still open, the bar check,
// where the compile stopped) and the index of what it made.
#pragma once

#include <cstdint>
#include <vector>

#include "lsp/music_index.hpp"
#include "lsp/source_diagnostic.hpp"
#include "lsp/text_document.hpp"

namespace nuvor::lsp {

inline constexpr std::int16_t kDefaultWholeTicks = 192;

struct SourceAnalysis {
  MusicIndex index;
  std::vector<SourceDiagnostic> diagnostics;  // in the order the compile gave them
  bool accepted = true;
};

// Compiles `document` into `analysis`, reusing its room.
void analyse_source(const TextDocument& document, SourceAnalysis& analysis,
                    std::int16_t whole_ticks = kDefaultWholeTicks);

}  // namespace nuvor::lsp
