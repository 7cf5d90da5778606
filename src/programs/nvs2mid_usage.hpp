// The texts of `nvs2mid --help` and `nvs2mid --version`.
#pragma once

#include <string_view>

namespace nuvor {

// Adjacent literals join into one text with nothing put between them, so each piece must end with
// its own line feed; a piece without it would run into the next line. The format names and
// extensions are typed by hand here, while known_extensions() and known_format_names() build
// theirs from the format table, so a change to that table has to be repeated in this text. The
// exit statuses likewise repeat Nvs2midStatus. They are listed by number, not by weight: worse()
// ranks them 0, 4, 3, 1, 2, so a run that meets both a 4 and a 1 ends with 1.
inline constexpr std::string_view kNvs2midUsage =
    "Usage: nvs2mid [options] SOURCE...\n"
    "Compiles each SOURCE (\".NVS\" is appended when its file name has no '.') into a\n"
    "MIDI file next to it: the source's name cut at its last '.', followed by \".mid\".\n"
    "\"-\" as SOURCE reads standard input (then -o is needed).\n"
    "  -o FILE        write FILE instead, in the format its extension names\n"
    "                 (.mid, .midi: MIDI file; .svg: piano roll; .musicxml: score;\n"
    "                 .wav, .flac, .ogg: the piece played by a General MIDI synthesiser;\n"
    "                 .json: the events with their times and source places; .html,\n"
    "                 .htm: a page that plays the piece and follows it in its text;\n"
    "                 .playground.html: the playground, the compiler in a page with an\n"
    "                 editor, opening with the source; .pdf: the score printed by\n"
    "                 LilyPond);\n"
    "                 may be given several times, with a single SOURCE;\n"
    "                 \"-o -\" writes standard output\n"
    "  --format NAME  the format of \"-o -\" or of a device (midi, svg, musicxml, wav,\n"
    "                 flac, ogg, json, html, playground, pdf)\n"
    "  --color WHEN   colour the messages: auto (on a terminal, unless NO_COLOR is\n"
    "                 set), always or never\n"
    "  --from-bar N   write bar N onwards only, starting with the tempo, key, time and\n"
    "                 volume in force there (bar 1 starts the piece)\n"
    "  --to-bar M     write up to the end of bar M only\n"
    "Sound files:\n"
    "  --soundfont FILE   the SoundFont that plays (else NUVOR_SOUNDFONT, else the\n"
    "                     system's General MIDI SoundFont)\n"
    "  --instrument N|NAME  General MIDI program 1 to 128 or its name, such as flute\n"
    "                     (default: 1, acoustic grand piano)\n"
    "  --rate HZ          samples per second, 8000 to 96000 (default 44100)\n"
    "  --gain G           the synthesiser's gain, 0 to 10 (default 1); louder peaks are\n"
    "                     limited, never clipped\n"
    "  --force        replace existing files that nvs2mid did not write\n"
    "  --check        report every bar whose length differs from the last time\n"
    "                 signature, at its bar line, in beats\n"
    "  -w             give no hints for other notations' habits (Bb, mf, % comments)\n"
    "  -Wno-NAME      give no hint NAME, as named in [-WNAME] after each\n"
    "  -q, --quiet    don't name each file written\n"
    "  --live         serve the follow-along page of SOURCE on the loopback address only\n"
    "                 (127.0.0.1) and follow every save of it in the page\n"
    "  --port N       the port of --live (default: a free one)\n"
    "  --watch        write the outputs again each time SOURCE is saved\n"
    "A SOURCE ending in \".piece\" lists the parts of a piece: they go into one MIDI\n"
    "file, a track each; a score, a staff each; a piano roll, a colour each; a sound.\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "A file that exists is replaced only when it holds what nvs2mid writes in its\n"
    "format (or with --force); a source is never replaced.\n"
    "DEV sets the ticks per whole note as for nuvor (192 when unset).\n"
    "Exit status:\n"
    "  0  every output was written\n"
    "  1  a file could not be read or written, or an existing file was not replaced\n"
    "  2  the command line (or DEV) is wrong; nothing was written\n"
    "  3  a source has a syntax error; its outputs hold only the music before it\n"
    "  4  with --check: a bar does not fit its time signature\n";
// Like the help text, this ends with its own line feed, so it can be written as it stands. Both
// are views of string literals, which last as long as the program, so they can be handed on
// without copying the text. Being inline, each has a single definition however many source files
// include the header.
inline constexpr std::string_view kNvs2midVersion = "nvs2mid (NUVOR) 0.9\n";

}  // namespace nuvor
