// nvs2mid's command line as pure functions: the names it derives, the
// formats the extensions ask for, and what a command line means.
#include "programs/nvs2mid_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/sound/sound_file_writer.hpp"
#include "outputs/format_registry.hpp"

namespace nuvor {
namespace {

// The extension is the part after the last dot of the last path component, and only when that dot
// doesn't begin the component. A name without one gets .NVS, and the output name swaps the last
// extension for the new one: "../play/waltz" becomes "../play/waltz.NVS" and then
// "../play/waltz.mid", while "/abs/x.y.z" is kept as it is and gives "/abs/x.y.mid".
TEST(Nvs2midNaming, SourceAndOutputNames) {
  struct Case {
    const char* argument;
    const char* source;  // the name opened
    const char* midi;    // the MIDI file next to it
  };
  const Case cases[] = {
      {"song", "song.NVS", "song.mid"},
      {"song.NVS", "song.NVS", "song.mid"},
      {"song.txt", "song.txt", "song.mid"},
      {"my.waltz.NVS", "my.waltz.NVS", "my.waltz.mid"},
      {"../play/my.waltz.NVS", "../play/my.waltz.NVS", "../play/my.waltz.mid"},
      {"../play/waltz", "../play/waltz.NVS", "../play/waltz.mid"},
      {"./waltz", "./waltz.NVS", "./waltz.mid"},
      {"a.b/waltz", "a.b/waltz.NVS", "a.b/waltz.mid"},  // a dot in a folder is no extension
      {".tune", ".tune.NVS", ".tune.mid"},              // nor one that begins the name
      {"/abs/x.y.z", "/abs/x.y.z", "/abs/x.y.mid"},
      {"-", "-", "-.mid"},
  };
  for (const Case& c : cases) {
    // The expectations below don't stop the loop, so each failure has to carry the argument it
    // belongs to.
    SCOPED_TRACE(c.argument);
    const std::string source = nvs2mid_source_name(c.argument);
    EXPECT_EQ(source, c.source);
    // The output name is built from the derived source name, not from the raw argument: ".tune"
    // has become ".tune.NVS" by now, so just .NVS is cut off. The step works on text alone, which
    // is why "-" gives "-.mid"; refusing standard input without -o is left to the option parser.
    EXPECT_EQ(nvs2mid_output_name(source, ".mid"), c.midi);
  }
}

// The extension is matched whole and without regard to case, in the last path component only. So
// "a.wav2" isn't taken for .wav, the dot in "a.mid/b" belongs to a folder, and "mid", ".mid" and
// "a." have no extension to go by.
TEST(Nvs2midNaming, FormatsByExtension) {
  struct Case {
    const char* file;
    // Null when the extension asks for no known format.
    const OutputFormatInfo* format;
  };
  const Case cases[] = {
      {"a.mid", format_named("midi")},
      {"a.MIDI", format_named("midi")},
      {"x/y.Mid", format_named("midi")},
      {"a.svg", format_named("svg")},
      {"a.SVG", format_named("svg")},
      {"a.html", format_named("html")},
      {"a.HTM", format_named("html")},
      {"score.musicxml", format_named("musicxml")},
      {"score.MusicXML", format_named("musicxml")},
      {"score.xml", nullptr},
      {"a.wav2", nullptr},
      {"mid", nullptr},
      {".mid", nullptr},
      {"a.mid/b", nullptr},
      {"a.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // This compares addresses, not contents: a lookup by file name and a lookup by format name
    // must hand out the same entry.
    EXPECT_EQ(format_for_file(c.file), c.format);
  }
  // Were both lookups to return null for MIDI, the table above would still pass its MIDI rows.
  // This rules that out, and it stops the test before the next line follows a null pointer.
  ASSERT_NE(format_named("midi"), nullptr);
  EXPECT_EQ(format_named("midi")->format, OutputFormat::kMidi);
  // Format names ignore case too, as extensions do.
  EXPECT_EQ(format_named("SVG")->format, OutputFormat::kPianoRoll);
  EXPECT_EQ(format_named("musicxml")->format, OutputFormat::kMusicXml);
  // The order counts as well as the content, since the same list is quoted in the parser's message
  // about an unknown extension, which the unknown_extension case below compares word for word.
  EXPECT_EQ(known_extensions(),
            ".mid, .midi, .svg, .musicxml, .wav, .flac, .ogg, .json, .html, .htm, "
            ".playground.html, .pdf");
  EXPECT_EQ(format_for_file("a.WAV")->format, OutputFormat::kWav);
  EXPECT_EQ(format_for_file("a.flac")->format, OutputFormat::kFlac);
  EXPECT_EQ(format_for_file("a.ogg")->format, OutputFormat::kOgg);
}

// Each check gets the first bytes of a file and must find both the signature of the format and the
// mark of this program, in the place where the writer puts it. Most refusals below spoil one of
// these and leave the rest as it was, so that a failure points at the condition that was lost.
TEST(Nvs2midNaming, ContentChecksKnowOurFilesOnly) {
  const OutputFormatInfo& midi = format_info(OutputFormat::kMidi);
  const OutputFormatInfo& roll = format_info(OutputFormat::kPianoRoll);
  // The mark: a sequencer-specific event at time 0, the first of the first
  // track, holding 0x7D (non-commercial use) and the program's name.
  const std::string midi_mark("\0\xFF\x7F\x10\x7Dnvs2mid (NUVOR)", 20);
  // A type-0 file with one track, up to its first event: 14 bytes of header chunk, then MTrk and a
  // four-byte length, 22 in all. The length is passed because the bytes hold zeros, at the first
  // of which a plain literal would end.
  const std::string format0("MThd\0\0\0\6\0\0\0\1\0\x30MTrk\0\0\0\x30", 22);
  // The same bytes but for the type, now 1, and the track count, now 3.
  const std::string format1("MThd\0\0\0\6\0\1\0\3\0\x30MTrk\0\0\0\x30", 22);
  EXPECT_TRUE(midi.looks_like_ours(format0 + midi_mark + "\0\xFF\x51"));
  // A piece of several parts is a type-1 file with a track per part.
  EXPECT_TRUE(midi.looks_like_ours(format1 + midi_mark));
  // Files of other programs: five tracks, one track that names its maker
  // in a text event, the mark one event late, a type-2 file; files of
  // older releases without the mark; a text, a truncated header.
  EXPECT_FALSE(midi.looks_like_ours(std::string("MThd\0\0\0\6\0\1\0\5\0\x30MTrk", 18)));
  // The name is the same 15 characters (0x0F), but in a text event (0x01) instead of the
  // sequencer-specific one (0x7F), so the name alone doesn't make a file ours.
  EXPECT_FALSE(
      midi.looks_like_ours(format0 + std::string("\0\xFF\x01\x0F", 4) + "nvs2mid (NUVOR)"));
  // An empty track name, four bytes long, pushes the mark to second place. The mark is expected
  // right after the track header and isn't searched for.
  EXPECT_FALSE(midi.looks_like_ours(format0 + std::string("\0\xFF\x03\0", 4) + midi_mark));
  // The mark stands where it should, so the type alone must cause the refusal.
  EXPECT_FALSE(midi.looks_like_ours(std::string("MThd\0\0\0\6\0\2\0\2\0\x30MTrk\0\0\0\x30", 22) +
                                    midi_mark));
  EXPECT_FALSE(midi.looks_like_ours(std::string("MThd\0\0\0\6\0\0\0\1\0\x30MTrk", 18)));
  // Header and mark take 22 + 20 = 42 bytes; cut to 41, the mark lacks its closing parenthesis. A
  // mark that is one byte short doesn't count.
  EXPECT_FALSE(midi.looks_like_ours((format0 + midi_mark).substr(0, 41)));
  EXPECT_FALSE(midi.looks_like_ours("C D E F G\n"));
  EXPECT_FALSE(midi.looks_like_ours("MThd"));
  // The mark follows the XML declaration, and line ends may be CR LF. The two refusals after this
  // one lack the mark and the declaration in turn.
  EXPECT_TRUE(roll.looks_like_ours(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- piano roll written by nvs2mid "
      "-->\r\n<svg"));
  EXPECT_FALSE(roll.looks_like_ours("<?xml version=\"1.0\"?>\n<svg xmlns=\"...\">\n"));
  EXPECT_FALSE(roll.looks_like_ours("<!-- piano roll written by nvs2mid -->\n"));
  const OutputFormatInfo& page = format_info(OutputFormat::kPage);
  EXPECT_TRUE(page.looks_like_ours("<!DOCTYPE html>\n<!-- page written by nvs2mid -->\n<html"));
  EXPECT_TRUE(page.looks_like_ours("<!DOCTYPE html>\r\n<!-- page written by nvs2mid -->\r\n"));
  // Someone's own page, or a page that only mentions the mark further down.
  EXPECT_FALSE(page.looks_like_ours("<!DOCTYPE html>\n<html><head>\n"));
  EXPECT_FALSE(page.looks_like_ours("<!DOCTYPE html>\n<p>\n<!-- page written by nvs2mid -->\n"));
  // The mark without the doctype line before it is refused.
  EXPECT_FALSE(page.looks_like_ours("<!-- page written by nvs2mid -->\n"));
  // A score is ours when its head names this program as the encoder.
  const OutputFormatInfo& score = format_info(OutputFormat::kMusicXml);
  EXPECT_TRUE(score.looks_like_ours(
      "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"><identification><encoding>"
      "<software>NUVOR nvs2mid</software>"));
  EXPECT_FALSE(score.looks_like_ours(
      "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"><identification><encoding>"
      "<software>MuseScore 4</software>"));
  // The software element counts only inside a score, so without the XML head and the
  // score-partwise element it proves nothing.
  EXPECT_FALSE(score.looks_like_ours("<software>NUVOR nvs2mid</software>"));
  // Sound files: the container's mark, and nvs2mid named as the software.
  const std::string mark(kSoundFileMark);
  const OutputFormatInfo& wav = format_info(OutputFormat::kWav);
  using namespace std::string_view_literals;
  // The sv suffix keeps the zeros of the size field. As a plain literal the text would end after
  // \x10 and never reach WAVE.
  EXPECT_TRUE(wav.looks_like_ours(std::string("RIFF\x10\0\0\0WAVEfmt LIST ISFT"sv) + mark));
  EXPECT_FALSE(wav.looks_like_ours("RIFF\x10\0\0\0WAVEfmt data"sv));
  // Past 4 GiB a WAV file is RF64, its sizes in 64 bits.
  EXPECT_TRUE(wav.looks_like_ours(std::string("RF64\xff\xff\xff\xffWAVEds64 LIST ISFT"sv) + mark));
  EXPECT_FALSE(wav.looks_like_ours("RF64\xff\xff\xff\xffWAVEds64 data"sv));
  // A RIFF file of another kind, here a SoundFont, is refused even with the mark in it: the form
  // type after the size must be WAVE.
  EXPECT_FALSE(wav.looks_like_ours(std::string("RIFF\x10\0\0\0sfbk"sv) + mark));
  EXPECT_TRUE(format_info(OutputFormat::kFlac).looks_like_ours("fLaC comment " + mark));
  EXPECT_FALSE(format_info(OutputFormat::kFlac).looks_like_ours("fLaC comment"));
  EXPECT_TRUE(format_info(OutputFormat::kOgg).looks_like_ours("OggS vorbis " + mark));
  EXPECT_FALSE(format_info(OutputFormat::kOgg).looks_like_ours("OggS vorbis"));
}

// One command line and the exact message it must bring.
struct OptionCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  // Without the program name, which the test puts in front.
  std::vector<const char*> args;
  const char* problem;  // "" when the line makes sense
};

// Empty, as it only carries the parameter. Its name differs from the Nvs2midOptions suite because
// GoogleTest doesn't let TEST and TEST_P share a suite.
class Nvs2midOptionsCase : public ::testing::TestWithParam<OptionCase> {};

// A device takes the format --format names, else it is a MIDI file.
TEST(Nvs2midOptions, ADeviceIsWrittenInTheFormatNamed) {
  for (const auto& [extra, format] :
       {std::pair<std::vector<const char*>, OutputFormat>{{}, OutputFormat::kMidi},
        std::pair<std::vector<const char*>, OutputFormat>{{"--format", "wav"},
                                                          OutputFormat::kWav}}) {
    // /dev/null has no extension to tell a format from, so it depends on --format or the default,
    // while x.svg speaks for itself.
    std::vector<const char*> argv{"nvs2mid", "a", "-o", "/dev/null", "-o", "x.svg"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    Nvs2midOptions options;
    // The vector has no null pointer at its end, unlike the argv of main, so the parser has to go
    // by the count alone.
    ASSERT_EQ(parse_nvs2mid_options(static_cast<int>(argv.size()), argv.data(), options), "");
    // Stops here if an output is missing, before the lines below index into the list.
    ASSERT_EQ(options.outputs.size(), 2u);
    EXPECT_EQ(options.outputs[0].format, format);
    // --format wav must not spill over to an output whose extension already decides.
    EXPECT_EQ(options.outputs[1].format, OutputFormat::kPianoRoll);
  }
}

TEST_P(Nvs2midOptionsCase, ProblemIsNamed) {
  const OptionCase& c = GetParam();
  std::vector<const char*> argv{"nvs2mid"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  Nvs2midOptions options;
  const std::string problem =
      parse_nvs2mid_options(static_cast<int>(argv.size()), argv.data(), options);
  // The whole message is compared, so a new format, extension or hint name changes the expected
  // text of several cases below.
  EXPECT_EQ(problem, c.problem);
}

// Several cases sit on either side of a limit. Bars 4 to 4 are a valid section while 5 to 3 run
// backwards, seven outputs are one more than the six allowed, and port 65536 is one past the last.
// --help needs no source though an empty line does, and /dev/null may go without --format though
// "-" may not. Values can be joined to their option, as in -o-, -o1.mid and --port=8123.
INSTANTIATE_TEST_SUITE_P(
    Lines, Nvs2midOptionsCase,
    ::testing::Values(
        OptionCase{"one_source", {"song"}, ""}, OptionCase{"many_sources", {"a", "b", "c"}, ""},
        OptionCase{"stdin_to_stdout", {"-", "-o", "-", "--format", "midi"}, ""},
        OptionCase{"format_joined", {"-", "-o-", "--format=svg"}, ""},
        OptionCase{"help_alone", {"--help"}, ""}, OptionCase{"nothing", {}, "no source named"},
        OptionCase{"o_two_sources",
                   {"a", "b", "-o", "x.mid"},
                   "-o goes with a single source; without -o each source gets its MIDI file "
                   "next to it"},
        OptionCase{"unknown_extension",
                   {"a", "-o", "x.mp3"},
                   "can't tell what to write to x.mp3 from its extension "
                   "(.mid, .midi, .svg, .musicxml, .wav, .flac, .ogg, .json, .html, .htm, "
                   ".playground.html, .pdf)"},
        OptionCase{"o_at_the_end", {"a", "-o"}, "-o needs a file name"},
        OptionCase{"empty_output_value", {"a", "--output="}, "-o needs a file name"},
        OptionCase{"format_missing",
                   {"a", "-o", "-"},
                   "-o - needs --format (midi, svg, musicxml, wav, flac, ogg, json, html, "
                   "playground, pdf)"},
        OptionCase{"format_unknown",
                   {"a", "-o", "-", "--format", "wav9"},
                   "unknown format wav9 (midi, svg, musicxml, wav, flac, ogg, json, html, "
                   "playground, pdf)"},
        OptionCase{"format_alone", {"a", "--format", "svg"}, "--format goes with -o - or a device"},
        OptionCase{"a_device_without_extension", {"a", "-o", "/dev/null"}, ""},
        OptionCase{"a_device_in_a_format", {"a", "-o", "/dev/null", "--format", "json"}, ""},
        OptionCase{"hints_off", {"a", "-w"}, ""},
        OptionCase{"one_hint_off", {"a", "-Wno-habit-flat-b"}, ""},
        OptionCase{"an_unknown_hint",
                   {"a", "-Wno-illegal-length"},
                   "unknown hint illegal-length (habit-flat-b, habit-dynamics, habit-comment, "
                   "habit-repeat, habit-ending, habit-octave-mark, habit-rest-z, habit-german-h)"},
        OptionCase{"color_joined", {"a", "--color=never"}, ""},
        OptionCase{"color_apart", {"a", "--color", "always"}, ""},
        OptionCase{"color_unknown",
                   {"a", "--color=sometimes"},
                   "--color takes auto, always or never, not sometimes"},
        OptionCase{"color_missing", {"a", "--color"}, "--color needs auto, always or never"},
        OptionCase{"section", {"a", "--from-bar", "3", "--to-bar=5"}, ""},
        OptionCase{"section_of_one_bar", {"a", "--from-bar=4", "--to-bar", "4"}, ""},
        OptionCase{
            "from_bar_zero", {"a", "--from-bar", "0"}, "--from-bar needs a bar number (1 or more)"},
        OptionCase{"to_bar_not_a_number",
                   {"a", "--to-bar", "x2"},
                   "--to-bar needs a bar number (1 or more)"},
        OptionCase{"section_backwards",
                   {"a", "--from-bar", "5", "--to-bar", "3"},
                   "--to-bar 3 comes before --from-bar 5"},
        OptionCase{"stdout_twice",
                   {"a", "-o", "-", "-o", "-", "--format", "midi"},
                   "-o - can be given once"},
        OptionCase{
            "same_file_twice", {"a", "-o", "x.mid", "-o", "x.mid"}, "-o x.mid is given twice"},
        OptionCase{
            "too_many_outputs",
            {"a", "-o1.mid", "-o2.mid", "-o3.mid", "-o4.mid", "-o5.mid", "-o6.mid", "-o7.mid"},
            "at most 6 outputs (-o) at once"},
        OptionCase{"stdin_without_o", {"-"}, "a source read from standard input needs -o"},
        OptionCase{"old_svg_option", {"a", "--svg", "x.svg"}, "unknown option --svg"},
        OptionCase{"live", {"song", "--live"}, ""},
        OptionCase{"live_on_a_port", {"song", "--live", "--port=8123"}, ""},
        OptionCase{"watch_with_outputs", {"song", "--watch", "-o", "a.mid", "-o", "a.svg"}, ""},
        OptionCase{"live_two_sources", {"a", "b", "--live"}, "--live follows a single source"},
        OptionCase{"watch_stdin",
                   {"-", "--watch", "-o", "a.mid"},
                   "--watch follows a file, not standard input"},
        OptionCase{"live_with_output",
                   {"a", "--live", "-o", "a.mid"},
                   "--live writes no files; leave out -o"},
        OptionCase{"live_and_watch",
                   {"a", "--live", "--watch"},
                   "--live follows every save already; leave out --watch"},
        OptionCase{"port_alone", {"a", "--port", "8123"}, "--port goes with --live"},
        OptionCase{"port_zero",
                   {"a", "--live", "--port", "0"},
                   "--port takes a port number from 1 to 65535"},
        OptionCase{"port_too_high",
                   {"a", "--live", "--port=65536"},
                   "--port takes a port number from 1 to 65535"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Nvs2midOptions, WhatTheLineAsksFor) {
  const char* argv[] = {"nvs2mid", "-q", "--force",  "--check", "-o", "a.svg",
                        "-o",      "-",  "--format", "midi",    "--", "-song"};
  Nvs2midOptions options;
  // 12 is the number of entries in argv and has to follow any change to it.
  ASSERT_EQ(parse_nvs2mid_options(12, argv, options), "");
  EXPECT_TRUE(options.quiet);
  EXPECT_TRUE(options.force);
  EXPECT_TRUE(options.check);
  // After "--" a leading dash no longer makes an option, so "-song" is a source. The "-" after -o
  // is that option's value and must not turn up here.
  EXPECT_EQ(options.sources, std::vector<std::string>{"-song"});
  ASSERT_EQ(options.outputs.size(), 2u);
  // Outputs keep the order of the command line.
  EXPECT_EQ(options.outputs[0].name, "a.svg");
  EXPECT_EQ(options.outputs[0].format, OutputFormat::kPianoRoll);
  EXPECT_EQ(options.outputs[1].name, "-");
  // --format reaches standard output although it comes after that -o, and a.svg keeps the format
  // of its extension.
  EXPECT_EQ(options.outputs[1].format, OutputFormat::kMidi);
}

}  // namespace
}  // namespace nuvor
