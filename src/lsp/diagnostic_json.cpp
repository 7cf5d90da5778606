/*
 * Builds a diagnostic's JSON as text, and gets the same diagnostic as a value by parsing that
 * text, so the two forms can't drift apart. A quick fix wraps that value together with the edit
 * that carries out the fix.
 */
#include "lsp/diagnostic_json.hpp"

#include "lsp/source_tokens.hpp"

namespace nuvor::lsp {

Range diagnostic_range(const TextDocument& document, const SourceDiagnostic& diagnostic) {
  // A diagnostic without an end of its own runs to the end of the token it stands at.
  const SourcePlace end =
      diagnostic.end.known() ? diagnostic.end : token_end(document, diagnostic.at);
  return {document.position_of(diagnostic.at), document.position_of(end)};
}

void append_diagnostic(std::string& out, const TextDocument& document,
                       const SourceDiagnostic& diagnostic, const std::string& uri) {
  out += "{\"range\":";
  append_range(out, diagnostic_range(document, diagnostic));
  out += ",\"severity\":";
  // The enum's number goes out as it is, so its values have to be those the protocol gives to
  // severities.
  out += std::to_string(static_cast<int>(diagnostic.severity));
  out += ",\"source\":\"nuvor\",\"message\":";
  append_json_string(out, diagnostic.message);
  if (diagnostic.related) {
    const RelatedPlace& related = *diagnostic.related;
    Position at{related.line, related.character};
    // An empty uri means a place in this document, whose position is worked out from related.at;
    // otherwise the line and character are used as given.
    if (related.uri.empty()) at = document.position_of(related.at);
    out += ",\"relatedInformation\":[{\"location\":{\"uri\":";
    append_json_string(out, related.uri.empty() ? uri : related.uri);
    out += ",\"range\":";
    // Start and end are the same point: the related place is a spot, not a stretch of text.
    append_range(out, Range{at, at});
    out += "},\"message\":";
    append_json_string(out, related.message);
    out += "}]";
  }
  out += '}';
}

Json diagnostic_json(const TextDocument& document, const SourceDiagnostic& diagnostic,
                     const std::string& uri) {
  std::string text;
  append_diagnostic(text, document, diagnostic, uri);
  return Json::parse(text);
}

Json quick_fix_json(const TextDocument& document, const SourceDiagnostic& diagnostic,
                    const std::string& uri) {
  const SourceFix& fix = *diagnostic.fix;
  const Json edit{{"range", range_json(document, fix.from, fix.to)}, {"newText", fix.replacement}};
  return Json{{"title", fix.title},
              {"kind", "quickfix"},
              {"isPreferred", true},
              {"diagnostics", Json::array({diagnostic_json(document, diagnostic, uri)})},
              {"edit", {{"changes", {{uri, Json::array({edit})}}}}}};
}

}  // namespace nuvor::lsp
