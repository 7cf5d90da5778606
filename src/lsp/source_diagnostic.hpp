// A message about a source as the server hands it to the editor: where it
// is, how serious, nvs2mid's own words, what it refers to elsewhere (nvs2mid's
// "note:") and, where the message implies one, the fix as a text edit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/source_place.hpp"

namespace nuvor::lsp {

enum class Severity { kError = 1, kWarning = 2, kInformation = 3, kHint = 4 };

// A replacement of the text from `from` up to `to` (the same place: an
// insertion), offered as a quick fix named `title`.
struct SourceFix {
  std::string title;
  SourcePlace from;
  SourcePlace to;
  std::string replacement;
};

struct RelatedPlace {
  std::string uri;  // empty: the same document
  SourcePlace at;
  std::string message;
  // In another document: where `at` stands there, in the session's units.
  std::uint32_t line = 0;
  std::uint32_t character = 0;
};

struct SourceDiagnostic {
  SourcePlace at;
  // Where the range ends; unknown: the end of the token at `at`.
  SourcePlace end;
  Severity severity = Severity::kError;
  std::string message;
  std::optional<RelatedPlace> related;
  std::optional<SourceFix> fix;
};

}  // namespace nuvor::lsp
