/*
 * Collects what is to be said about a piece file: first the reader's errors, split back into line
 * and words, then the messages from compiling each part and voice. Both are placed on a whole line
 * of the piece file, because that is the document the editor shows them in. A part's message also
 * carries its place in the part as a related place.
 */
#include "lsp/piece_analysis.hpp"

#include <charconv>
#include <filesystem>
#include <vector>

#include "lsp/protocol_json.hpp"
#include "lsp/source_analysis.hpp"
#include "piece/piece_file.hpp"

namespace nuvor::lsp {

namespace {

// "PATH:LINE: what" (or "PATH: what") split into its line and its words.
SourceDiagnostic reader_mistake(const std::string& message, const std::string& path) {
  SourceDiagnostic d;
  d.severity = Severity::kError;
  std::string_view rest(message);
  if (rest.substr(0, path.size()) == path) rest.remove_prefix(path.size());
  std::uint32_t line = 1;
  if (!rest.empty() && rest.front() == ':') {
    rest.remove_prefix(1);
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), line);
    if (error == std::errc()) rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    // Lines count from 1, and place_on_part_line subtracts one from this.
    if (line == 0) line = 1;
  }
  if (rest.substr(0, 2) == ": ") rest.remove_prefix(2);
  d.at = {line, 1};
  d.message = rest;
  return d;
}

// The part's line: from its first character to its end.
void place_on_part_line(const TextDocument& document, std::uint32_t line, SourceDiagnostic& d) {
  d.at = {line, 1};
  const std::string_view text = document.line_text(line - 1);
  std::size_t columns = 0;
  // Bytes that continue a UTF-8 character are not counted, so a two-byte letter is one column; a
  // line of five characters ends at column 6.
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  d.end = {line, static_cast<std::uint32_t>(columns + 1)};
}

std::string_view file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
}

}  // namespace

void analyse_piece(const TextDocument& document, const std::string& path, const PartText& part_text,
                   PieceAnalysis& analysis) {
  analysis.diagnostics.clear();
  analysis.parts.clear();
  // Asking part_text means a part that is open in the editor but not yet on disk counts as
  // existing.
  const auto exists = [&](const std::string& part) { return part_text(part).has_value(); };
  const PieceFileResult read = parse_piece_file(document.text(), path, exists);
  for (const std::string& message : read.errors) {
    SourceDiagnostic d = reader_mistake(message, path);
    place_on_part_line(document, d.at.line, d);
    analysis.diagnostics.push_back(std::move(d));
  }
  // Used again for each source, so its messages must be copied out before the next one is
  // compiled.
  SourceAnalysis part_analysis;
  // Each part's source and its further voices', each said on its own line.
  std::vector<const PiecePart*> sources;
  for (const PiecePart& part : read.piece.parts) {
    // These pointers lead into read.piece, which must not change while they are in use.
    sources.push_back(&part);
    for (const PiecePart& voice : part.voices) sources.push_back(&voice);
  }
  for (const PiecePart* each : sources) {
    const PiecePart& part = *each;
    // Listed before its text is fetched: a part that can't be read now is still known, and the
    // piece can be refreshed once the part is opened.
    analysis.parts.push_back({static_cast<std::uint32_t>(part.line), part.path});
    const std::optional<std::string> text = part_text(part.path);
    if (!text) continue;
    const TextDocument part_document(*text, document.encoding());
    analyse_source(part_document, part_analysis);
    const std::string name(file_name_of(part.path));
    for (const SourceDiagnostic& message : part_analysis.diagnostics) {
      SourceDiagnostic d;
      d.severity = message.severity;
      d.message = name + ":" + std::to_string(message.at.line) + ":" +
                  std::to_string(message.at.column) + ": " + message.message;
      place_on_part_line(document, static_cast<std::uint32_t>(part.line), d);
      // Worked out here because the part's text is gone after this round, and a position can't be
      // found from the piece's own text.
      const Position there = part_document.position_of(message.at);
      d.related =
          RelatedPlace{uri_of_path(std::filesystem::path(part.path).lexically_normal().string()),
                       message.at, message.message, there.line, there.character};
      analysis.diagnostics.push_back(std::move(d));
    }
  }
}

}  // namespace nuvor::lsp
