// nvs2mid's MusicXML score of one source, and how a score it wrote is told.
#pragma once

#include <memory>
#include <string_view>

#include "formats/format_writer.hpp"
#include "io/output_file.hpp"

namespace nuvor {

// A MusicXML document whose head names this program as its encoder.
bool looks_like_our_musicxml(std::string_view head);
inline constexpr FileMark kMusicXmlFileMark{"MusicXML score", &looks_like_our_musicxml};

std::unique_ptr<FormatWriter> make_musicxml_file_writer(WriterSetup& setup);

}  // namespace nuvor
