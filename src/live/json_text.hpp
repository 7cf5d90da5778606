// JSON strings for the live page's events.
#pragma once

#include <string>
#include <string_view>

namespace nuvor {

// `text` as a JSON string, appended to `out`. The texts are valid UTF-8
// (the page's own markup, formats/page/page_source_text.hpp, and nvs2mid's
// messages), so only quotes, backslashes and control characters need
// escapes; the runs between them are copied whole.
void append_json_string(std::string& out, std::string_view text);
std::string json_string(std::string_view text);

}  // namespace nuvor
