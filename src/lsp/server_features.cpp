// The requests about an open document: each answered from the index its
// last compile built.
#include "lsp/diagnostic_json.hpp"
#include "lsp/hover_text.hpp"
#include "lsp/server.hpp"
#include "lsp/source_structure.hpp"

namespace nuvor::lsp {

namespace {

// Touching ends count as an overlap, so an empty range, a bare cursor, still meets a diagnostic
// whose edge it stands at. With a diagnostic from character 4 to 6 on a line, a cursor at 6
// matches and one at 7 doesn't.
bool overlaps(Range a, Range b) {
  const auto before = [](Position x, Position y) {
    return x.line != y.line ? x.line < y.line : x.character < y.character;
  };
  return !before(a.end, b.start) && !before(b.end, a.start);
}

}  // namespace

Json Server::hover(const Json& params) {
  const OpenDocument& document = open_document(params);
  if (document.piece) return nullptr;
  const Position position = position_from(params.at("position"));
  const std::optional<HoverText> hover =
      hover_at(document.text, document.source.index, document.text.place_of(position));
  if (!hover) return nullptr;
  return Json{{"contents", {{"kind", "markdown"}, {"value", hover->markdown}}},
              {"range", range_json(document.text, hover->from, hover->to)}};
}

Json Server::document_symbol(const Json& params) {
  const OpenDocument& document = open_document(params);
  if (document.piece) return Json::array();
  return document_symbols(document.text, document.source.index);
}

Json Server::folding_range(const Json& params) {
  const OpenDocument& document = open_document(params);
  if (document.piece) return Json::array();
  return folding_ranges(document.text, document.source.index);
}

Json Server::inlay_hint(const Json& params) {
  const OpenDocument& document = open_document(params);
  if (document.piece) return Json::array();
  // The asked range is read only past the piece check, so a piece gets its empty array whatever
  // `range` holds.
  return inlay_hints(document.text, document.source.index, range_from(params.at("range")));
}

Json Server::semantic_tokens_full(const Json& params) {
  const OpenDocument& document = open_document(params);
  if (document.piece) return Json{{"data", Json::array()}};
  return semantic_tokens(document.text);
}

Json Server::definition(const Json& params) {
  const OpenDocument& document = open_document(params);
  // Here the test is turned round: a piece has parts to jump to, a plain source gets null.
  if (!document.piece) return nullptr;
  const Position position = position_from(params.at("position"));
  for (const PartLink& part : document.piece_analysis.parts) {
    if (part.line != position.line + 1) continue;
    return Json{{"uri", uri_of_path(part.path)}, {"range", to_json(Range{})}};
  }
  return nullptr;
}

Json Server::code_action(const Json& params) {
  const OpenDocument& document = open_document(params);
  const std::string uri = params["textDocument"]["uri"].get<std::string>();
  const Range asked = range_from(params.at("range"));
  const auto& diagnostics =
      document.piece ? document.piece_analysis.diagnostics : document.source.diagnostics;
  Json actions = Json::array();
  for (const SourceDiagnostic& d : diagnostics) {
    // The fix is tested first, so a range is worked out just for messages that carry one. When
    // none qualifies the answer is an empty array, not null.
    if (!d.fix || !overlaps(diagnostic_range(document.text, d), asked)) continue;
    actions.push_back(quick_fix_json(document.text, d, uri));
  }
  return actions;
}

}  // namespace nuvor::lsp
