// nvs2mid's event list of one source, and how an event list it wrote is
// told.
#pragma once

#include <memory>
#include <string_view>

#include "formats/format_writer.hpp"
#include "io/output_file.hpp"

namespace nuvor {

// A JSON event list that starts with the list's own mark.
bool looks_like_our_events(std::string_view head);
inline constexpr FileMark kEventsFileMark{"event list", &looks_like_our_events};

std::unique_ptr<FormatWriter> make_events_file_writer(WriterSetup& setup);

}  // namespace nuvor
