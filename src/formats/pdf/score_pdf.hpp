// A printed score: the MusicXML score engraved by LilyPond into a PDF file.
//
// musicxml2ly turns the score into LilyPond's input and lilypond engraves
// it; both are found on the PATH (Debian's lilypond package brings them)
// and run with fixed arguments, without a shell, in a private temporary
// folder that is removed afterwards, whatever happens. Only the PDF leaves
// it, into the output.
//
// The PDF is marked as this program's own by its first comment line (the
// one Ghostscript leaves after the binary marker), overwritten in place
// with kPdfMark and blanks, so that no byte offset of the file moves.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "io/byte_io.hpp"

namespace nuvor {

inline constexpr std::string_view kPdfMark = "% NUVOR nvs2mid printed score";

// Writes the score with `write_score` (which returns "" or what went
// wrong), engraves it and writes the PDF to `out`. Returns "" or what went
// wrong, as a clause that the file's name follows ("...; can't write").
std::string engrave_score(const std::function<std::string(ByteSink&)>& write_score, ByteSink& out);

// Whether the first bytes of a file are a PDF that engrave_score wrote.
bool looks_like_our_pdf(std::string_view head);

}  // namespace nuvor
