// nvs2mid's page of one source, and how a page it wrote is told.
#pragma once

#include <memory>
#include <string_view>

#include "formats/format_writer.hpp"
#include "io/output_file.hpp"

namespace nuvor {

// An HTML document whose second line is the page's own mark.
bool looks_like_our_page(std::string_view head);
inline constexpr FileMark kPageFileMark{"page", &looks_like_our_page};

std::unique_ptr<FormatWriter> make_page_file_writer(WriterSetup& setup);

}  // namespace nuvor
