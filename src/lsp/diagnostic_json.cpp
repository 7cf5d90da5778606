#include "lsp/diagnostic_json.hpp"

#include "lsp/source_tokens.hpp"

namespace nuvor::lsp {

Range diagnostic_range(const TextDocument& document, const SourceDiagnostic& diagnostic) {
  const SourcePlace end =
      diagnostic.end.known() ? diagnostic.end : token_end(document, diagnostic.at);
  return {document.position_of(diagnostic.at), document.position_of(end)};
}

Json diagnostic_json(const TextDocument& document, const SourceDiagnostic& diagnostic,
                     const std::string& uri) {
  Json json{{"range", to_json(diagnostic_range(document, diagnostic))},
            {"severity", static_cast<int>(diagnostic.severity)},
            {"source", "nuvor"},
            {"message", diagnostic.message}};
  if (diagnostic.related) {
    const RelatedPlace& related = *diagnostic.related;
    Position at{related.line, related.character};
    if (related.uri.empty()) at = document.position_of(related.at);
    json["relatedInformation"] = Json::array(
        {{{"location",
           {{"uri", related.uri.empty() ? uri : related.uri}, {"range", to_json(Range{at, at})}}},
          {"message", related.message}}});
  }
  return json;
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
