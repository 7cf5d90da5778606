// A piece file as the editor sees it: the reader's own mistakes on their
// lines, and each part's messages (its source compiled as a source document
// is) on the line that lists the part, pointing at the place in the part.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lsp/source_diagnostic.hpp"
#include "lsp/text_document.hpp"

namespace nuvor::lsp {

struct PartLink {
  std::uint32_t line = 0;  // where the piece file lists it, from 1
  std::string path;
};

struct PieceAnalysis {
  std::vector<SourceDiagnostic> diagnostics;
  std::vector<PartLink> parts;
};

// A part's text by its path: the editor's copy when it has the part open,
// else the file; none when neither can be read.
using PartText = std::function<std::optional<std::string>(const std::string& path)>;

// `path`: where the piece file is, which its parts' names start from.
void analyse_piece(const TextDocument& document, const std::string& path, const PartText& part_text,
                   PieceAnalysis& analysis);

}  // namespace nuvor::lsp
