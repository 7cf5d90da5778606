// nvs2mid's printed score of one source: its MusicXML score engraved by
// LilyPond (score_pdf.hpp), and how a PDF it wrote is told.
#pragma once

#include <memory>
#include <string_view>

#include "formats/format_writer.hpp"
#include "formats/pdf/score_pdf.hpp"
#include "io/output_file.hpp"

namespace nuvor {

inline constexpr FileMark kPdfFileMark{"printed score", &looks_like_our_pdf};

std::unique_ptr<FormatWriter> make_pdf_file_writer(WriterSetup& setup);

}  // namespace nuvor
