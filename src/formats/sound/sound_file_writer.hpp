// nvs2mid's sound files (WAV, FLAC, Ogg Vorbis) of one source or of a piece
// put together, and how a sound file it wrote is told.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "formats/format_writer.hpp"
#include "formats/sound/sound_marks.hpp"
#include "formats/sound/sound_process.hpp"
#include "io/output_file.hpp"

namespace nuvor {

// How a sound file nvs2mid wrote is told: sound_marks.hpp (a WAV file past
// 4 GiB is RF64).
bool looks_like_our_wav(std::string_view head);
bool looks_like_our_flac(std::string_view head);
bool looks_like_our_ogg(std::string_view head);
inline constexpr FileMark kWavFileMark{"WAV sound file", &looks_like_our_wav};
inline constexpr FileMark kFlacFileMark{"FLAC sound file", &looks_like_our_flac};
inline constexpr FileMark kOggFileMark{"Ogg Vorbis sound file", &looks_like_our_ogg};

std::unique_ptr<FormatWriter> make_wav_file_writer(WriterSetup& setup);
std::unique_ptr<FormatWriter> make_flac_file_writer(WriterSetup& setup);
std::unique_ptr<FormatWriter> make_ogg_file_writer(WriterSetup& setup);

// Renders the MIDI file open on `midi_fd` (a piece of several parts, put
// together already) into the sound file `file` as `encoding`. Returns "" or
// what went wrong; `details` gets what the "wrote" line adds.
std::string write_sound_of_midi_file(AudioEncoding encoding, OutputFile& file, int midi_fd,
                                     SoundProcess& audio, std::string& details);

}  // namespace nuvor
