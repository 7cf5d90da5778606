// Text inside SVG and HTML markup: the characters that would open a tag, an
// entity or close an attribute are written as entities; well-formed UTF-8
// goes out as it is; a byte that is no part of a UTF-8 character, and a
// control character XML does not allow (all below U+0020 but tab, line feed
// and carriage return), becomes U+FFFD, so the file stays well formed.
#pragma once

#include <string_view>

#include "io/text_writer.hpp"

namespace nuvor {

void write_markup_text(TextWriter& out, std::string_view text);

// A file name as a relative link: letters, digits and - . _ ~ / as they
// are, every other byte as %XX, so that no name can end the attribute or
// turn the link into another scheme.
void write_link_target(TextWriter& out, std::string_view name);

}  // namespace nuvor
