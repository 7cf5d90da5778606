// A SourceDiagnostic as the protocol's Diagnostic, and its fix as a quick
// fix code action.
#pragma once

#include <string>

#include "lsp/protocol_json.hpp"
#include "lsp/source_diagnostic.hpp"
#include "lsp/text_document.hpp"

namespace nuvor::lsp {

// The range a diagnostic covers in `document`.
Range diagnostic_range(const TextDocument& document, const SourceDiagnostic& diagnostic);

// The Diagnostic's JSON text appended to `out`; `uri`: the document's own,
// for related places in it.
void append_diagnostic(std::string& out, const TextDocument& document,
                       const SourceDiagnostic& diagnostic, const std::string& uri);
// The same as a value.
Json diagnostic_json(const TextDocument& document, const SourceDiagnostic& diagnostic,
                     const std::string& uri);

// The CodeAction of the diagnostic's fix (it must have one).
Json quick_fix_json(const TextDocument& document, const SourceDiagnostic& diagnostic,
                    const std::string& uri);

}  // namespace nuvor::lsp
