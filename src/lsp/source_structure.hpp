// The shape of a source for an editor's outline and folds: its bars, and its
// quoted texts as the titles of the sections they open; the bar number at
// each bar line; and the scanner's tokens as semantic tokens.
#pragma once

#include <cstdint>
#include <vector>

#include "lsp/music_index.hpp"
#include "lsp/protocol_json.hpp"
#include "lsp/text_document.hpp"

namespace nuvor::lsp {

// DocumentSymbol[]: each quoted text a section holding the bars that follow
// it; bars before the first text stand on their own.
Json document_symbols(const TextDocument& document, const MusicIndex& index);

// FoldingRange[]: each section, and each group of `bars_per_fold` bars that
// spans more than one line.
inline constexpr std::size_t kBarsPerFold = 8;
Json folding_ranges(const TextDocument& document, const MusicIndex& index);

// InlayHint[]: the number of the bar each bar line opens, within `range`.
Json inlay_hints(const TextDocument& document, const MusicIndex& index, Range range);

// SemanticTokens: the data array, each token relative to the one before,
// its type the index of its class in kTokenClassNames. A quoted text over
// several lines gives a token a line.
Json semantic_tokens(const TextDocument& document);

}  // namespace nuvor::lsp
