// The files the programs write from a source, made in memory with the same
// writers and in the same order of steps, so that a download from the page
// holds exactly what the programs would have written: nuvor's listing and
// console text, and nvs2mid's MIDI file, MusicXML score and event list with
// the messages nvs2mid -q prints while writing each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvor::playground {

struct ListingRun {
  std::string listing;  // the .NVD file
  std::string console;  // nuvor's standard output
};

// As `nuvor` compiles: "DEV" as `whole_ticks`, the trace and the echo.
ListingRun run_nuvor(std::string_view source, std::int16_t whole_ticks, bool trace, bool echo);

enum class ProgramFormat { kMidi, kMusicXml, kEvents };

struct FileRun {
  std::string file;      // the output's bytes
  std::string messages;  // nvs2mid's standard error, with -q
};

// As `nvs2mid -q SOURCE -o OUTPUT` writes one output of `format`: the
// source is named `source_name` in messages, the output `output_name`.
FileRun run_nvs2mid(std::string_view source, std::string_view source_name,
                    std::string_view output_name, ProgramFormat format, std::int16_t whole_ticks);

}  // namespace nuvor::playground
