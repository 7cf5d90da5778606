// The protocol's small types in JSON: positions, ranges, locations, and
// file URIs to paths and back.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/text_document.hpp"

namespace nuvor::lsp {

using Json = nlohmann::json;

Json to_json(Position position);
Json to_json(Range range);
// The range from one place to another in `document`.
Json range_json(const TextDocument& document, SourcePlace from, SourcePlace to);

// Reads {"line":..,"character":..}; throws Json's own errors on a bad shape.
Position position_from(const Json& json);
Range range_from(const Json& json);

// Appends `text` as a JSON string, quoted and escaped; bytes that are not
// UTF-8 become U+FFFD. For messages written by hand where a tree of values
// costs too much (a long piece's diagnostics after every change).
void append_json_string(std::string& out, std::string_view text);
void append_position(std::string& out, Position position);
void append_range(std::string& out, Range range);

// The path of a "file:" URI, its escapes decoded; none for another scheme.
std::optional<std::string> path_of_uri(std::string_view uri);
// The "file:" URI of an absolute path.
std::string uri_of_path(std::string_view path);

}  // namespace nuvor::lsp
