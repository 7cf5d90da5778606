// nvs2mid's playground page of one source, and how a page it wrote is told.
#pragma once

#include <memory>
#include <string_view>

#include "formats/format_writer.hpp"
#include "io/output_file.hpp"

namespace nuvor {

// An HTML document whose second line is the playground's own mark.
bool looks_like_our_playground(std::string_view head);
inline constexpr FileMark kPlaygroundFileMark{"playground page", &looks_like_our_playground};

std::unique_ptr<FormatWriter> make_playground_file_writer(WriterSetup& setup);

}  // namespace nuvor
