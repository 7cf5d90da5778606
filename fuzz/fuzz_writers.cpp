// libFuzzer target: one compile of arbitrary bytes into every writer at
// once (the MIDI track, the piano roll through its event spool, the bar check,
// the listing on its own thread and a second MIDI track written beside the
// compile), each output then checked by a reader of its format or against
// its twin, the source put into the playground page and read back, and the
// source as both parts of a piece, written as its event list (each line read
// as JSON) and its page, the second part playing a form of the source's bars;
// as both parts of a piece that plays a form of its first two bars, written
// as a score with the form's repeats; and as both voices of one part,
// written as its MIDI file and its score.
//
// Input layout: three header bytes, then the source.
//   byte 0, bits 0 to 2: the source is compiled 2^n times over, one copy
//                        after the other (n at most 2: 4 copies of up to
//                        8 KiB), so that long pieces start the listing's
//                        thread and fill its ring
//   byte 0, bit 3:       start-up ticks from bytes 1 and 2 (little endian,
//                        16-bit signed) when positive; otherwise 192
// Inputs shorter than the header are compiled as they are, with defaults.
//
// Findings: a crash, a sanitizer report, or a failed check (a trap): a MIDI
// file that does not read back (see midi_check.hpp), a picture that is not
// well-formed XML or does not end its <svg> element, or a listing written on
// its thread that differs from the one written in line.
#include <libxml/parser.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compile/compile.hpp"
#include "core/fanout_sink.hpp"
#include "events/bar_check.hpp"
#include "events/event_spool.hpp"
#include "events/piece_extent.hpp"
#include "events/threaded_sink.hpp"
#include "formats/listing/listing_writer.hpp"
#include "formats/listing/threaded_listing.hpp"
#include "formats/midi/midi_writer.hpp"
#include "formats/playground/playground_page.hpp"
#include "formats/roll/piano_roll_writer.hpp"
#include "formats/roll/roll_pictures.hpp"
#include "io/byte_io.hpp"
#include "io/patchable_sink.hpp"
#include "io/text_writer.hpp"
#include "midi_check.hpp"
#include "piece/piece_events.hpp"
#include "piece/piece_form.hpp"
#include "piece/piece_midi.hpp"
#include "piece/piece_page.hpp"
#include "piece/piece_score.hpp"

namespace {

constexpr std::size_t kHeaderSize = 3;

struct Input {
  nuvor::CompileSettings settings;
  std::string source;
};

Input split(const std::uint8_t* data, std::size_t size) {
  Input in;
  const char* bytes = reinterpret_cast<const char*>(data);
  if (size < kHeaderSize) {
    in.source.assign(bytes, size);
    return in;
  }
  const std::uint8_t flags = data[0];
  if ((flags & 8) != 0) {
    const auto ticks =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(data[1] | (data[2] << 8)));
    if (ticks > 0) in.settings.whole_ticks = ticks;
  }
  const std::string_view body(bytes + kHeaderSize, size - kHeaderSize);
  const std::size_t copies = std::size_t{1} << std::min(flags & 7, 2);
  in.source.reserve(body.size() * copies);
  for (std::size_t i = 0; i < copies; ++i) in.source.append(body);
  return in;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_writers: %s\n", what);
  std::fflush(stderr);
  __builtin_trap();
}

// Read with libxml2's streaming parser: well-formedness is checked without
// building the document, which for a long piece would dwarf the compile.
void check_svg(const std::string& svg) {
  if (!svg.ends_with("</svg>\r\n")) fail("the picture does not end its svg element");
  struct Root {
    bool seen = false;
    bool is_svg = false;
  } root;
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = [](void* context, const xmlChar* name, const xmlChar*, const xmlChar*,
                              int, const xmlChar**, int, int, const xmlChar**) {
    auto* r = static_cast<Root*>(context);
    if (r->seen) return;
    r->seen = true;
    r->is_svg = xmlStrcmp(name, BAD_CAST "svg") == 0;
  };
  if (xmlSAXUserParseMemory(&handler, &root, svg.data(), static_cast<int>(svg.size())) != 0) {
    fail("the picture is not well-formed XML");
  }
  if (!root.is_svg) fail("the picture's root is not svg");
}

std::string plain_listing(const std::string& source, const nuvor::CompileSettings& settings) {
  std::string listing;
  nuvor::StringSink sink(listing);
  nuvor::NullSink console_sink;
  nuvor::TextWriter text(sink);
  nuvor::TextWriter console(console_sink);
  nuvor::ListingWriter writer(text);
  nuvor::compile(source, writer, console, settings);
  text.flush();
  return listing;
}

// The source as both parts of a piece (the second an octave down), read
// from memory a few bytes at a time.
class TwiceOver final : public nuvor::PartSources {
 public:
  explicit TwiceOver(const std::string& source) : source_(source) {}
  nuvor::ByteSource* open(const nuvor::PiecePart&) override {
    bytes_ = std::make_unique<nuvor::MemorySource>(source_, 61);
    return bytes_.get();
  }
  bool close() override {
    bytes_.reset();
    return true;
  }

 private:
  const std::string& source_;
  std::unique_ptr<nuvor::MemorySource> bytes_;
};

// Whether `text` is well-formed UTF-8: quoted text goes into the event list
// byte for byte, so only then is every line JSON a strict reader takes.
bool well_formed_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A piece's event list, every line one JSON object naming its part, and its
// page, ended as a page is and holding every part's text.
void check_piece_writers(const Input& in) {
  nuvor::Piece piece;
  piece.name = "Fuzz <&> \"piece\"";
  piece.parts.resize(2);
  piece.parts[0].source = piece.parts[0].path = piece.parts[0].name = "a.NVS";
  piece.parts[1].source = piece.parts[1].path = piece.parts[1].name = "b \"\\\x01.NVS";
  piece.parts[1].transpose = -12;
  piece.parts[1].channel = 1;
  // |: A :| B, A its first two bars and B the whole source: each turn
  // compiled again, joined to the one before.
  const auto turn = [&](const char* name, std::int64_t from, std::int64_t to, int pass) {
    nuvor::FormTurn made;
    made.section = name;
    made.source = made.path = piece.parts[1].path;
    made.from = from;
    made.to = to;
    made.pass = pass;
    return made;
  };
  piece.parts[1].form = {turn("A", 1, 2, 1), turn("A", 1, 2, 2), turn("<B&\"", 1, 0, 1)};
  nuvor::PieceSection section;
  if (!in.source.empty() && (in.source.front() & 1) != 0) section = {2, 3};
  TwiceOver sources(in.source);
  std::string events;
  std::string page;
  {
    nuvor::StringSink events_sink(events);
    nuvor::TextWriter events_text(events_sink);
    if (!nuvor::write_piece_events(piece, sources, events_text, in.settings.whole_ticks, section)
             .empty()) {
      fail("the piece's event list failed on memory");
    }
    nuvor::StringSink page_sink(page);
    nuvor::NullSink null_sink;
    nuvor::TextWriter page_text(page_sink);
    nuvor::TextWriter warnings(null_sink);
    if (!nuvor::write_piece_page(piece, sources, page_text, warnings, in.settings.whole_ticks,
                                 section)
             .empty()) {
      fail("the piece's page failed on memory");
    }
  }
  if (!page.ends_with("</html>\r\n")) fail("the page does not end its html element");
  if (page.find("data-part=\"2\" hidden>") == std::string::npos) fail("a part's text is missing");
  if (page.find("<ol class=\"turns\" hidden>") == std::string::npos)
    fail("the form's turns are missing");
  if (!well_formed_utf8(in.source)) return;
  std::istringstream lines(events);
  bool first = true;
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) fail("a line of the event list is not JSON");
    if (first != event.contains("parts")) fail("only the first line lists the parts");
    if (!first && !(event.contains("part") && event.contains("source"))) {
      fail("an event does not name its part");
    }
    if (!first && (event["part"] == 2) != (event.contains("section") && event.contains("pass"))) {
      fail("an event of the form does not name its section and pass, or one without does");
    }
    first = false;
  }
}

std::size_t count_of(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// How many ending brackets of the score are of `type` ("start", "stop", ...).
std::size_t endings_of(const std::string& text, std::string_view type) {
  std::size_t count = 0;
  for (std::size_t at = text.find("<ending "); at != std::string::npos;
       at = text.find("<ending ", at + 1)) {
    const std::size_t end = text.find("/>", at);
    const std::string_view tag(text.data() + at, end - at);
    if (tag.find("type=\"" + std::string(type) + "\"") != std::string_view::npos) ++count;
  }
  return count;
}

// The score of the source's first two bars played as a form: well-formed,
// ended, and every ending's bracket that starts closed or left open.
void check_piece_score_form(const Input& in) {
  static const std::vector<nuvor::FormSection> sections = {{"A", "", "", 1, 1, 1},
                                                           {"B", "", "", 2, 2, 2}};
  constexpr std::string_view kForms[] = {"|: A [1 B :| [2 A", "A A B B", "|: A B :| |: A :| B",
                                         "|: A [1 B :| [2 A :| [3 B"};
  nuvor::Piece piece;
  piece.name = "Form";
  piece.parts.resize(2);
  const std::string_view form = kForms[in.source.size() % std::size(kForms)];
  for (nuvor::PiecePart& part : piece.parts) {
    part.source = part.path = part.name = "a.NVS";
    const auto find = [](std::string_view name) -> const nuvor::FormSection* {
      return name == "A" ? &sections[0] : &sections[1];
    };
    if (nuvor::unroll_form(form, find, part, part.form)) fail("a form of the fuzzer's was refused");
  }
  piece.parts[1].transpose = -12;
  TwiceOver sources(in.source);
  std::string score;
  {
    nuvor::StringSink score_sink(score);
    nuvor::NullSink null_sink;
    nuvor::TextWriter warnings(null_sink);
    if (!nuvor::write_piece_score(piece, sources, score_sink, warnings, in.settings.whole_ticks)
             .empty()) {
      fail("the score of a form failed on memory");
    }
  }
  if (!score.ends_with("</score-partwise>\n")) fail("the score does not end its root element");
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  if (xmlSAXUserParseMemory(&handler, nullptr, score.data(), static_cast<int>(score.size())) != 0) {
    fail("the score of a form is not well-formed XML");
  }
  if (endings_of(score, "start") != endings_of(score, "stop") + endings_of(score, "discontinue")) {
    fail("an ending's bracket is not closed");
  }
  if (count_of(score, "<repeat direction=\"forward\"/>") >
      count_of(score, "<repeat direction=\"backward\"")) {
    fail("a forward repeat has no backward repeat");
  }
}

// The source as both voices of one part: its MIDI file's part track (the
// voices merged in time) reads back as a track on its own does, and its
// score (the voices put together bar by bar) is well-formed XML.
void check_piece_voices(const Input& in) {
  nuvor::Piece piece;
  piece.name = "Voices";
  piece.parts.resize(1);
  nuvor::PiecePart& part = piece.parts[0];
  part.source = part.path = part.name = "a.NVS";
  part.voices.push_back(part);
  part.voices[0].voice = 2;
  part.voices[0].source = part.voices[0].path = "b.NVS";
  TwiceOver sources(in.source);
  nuvor::NullSink null_sink;
  nuvor::TextWriter console(null_sink);
  std::string midi;
  nuvor::StringPatchableSink midi_sink(midi);
  nuvor::PieceMidiSettings settings;
  settings.whole_ticks = in.settings.whole_ticks;
  if (nuvor::write_piece_midi(piece, sources, midi_sink, console, settings).status !=
      nuvor::PieceMidiStatus::kWritten) {
    fail("the voices' MIDI file failed on memory");
  }
  const auto be32 = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<std::uint8_t>(midi[at + i]);
    return value;
  };
  const std::size_t second = 14 + 8 + be32(18);
  if (midi.size() < second + 8 || midi.compare(second, 4, "MTrk") != 0 ||
      be32(second + 4) != midi.size() - second - 8) {
    fail("the voices' MIDI file does not hold two tracks");
  }
  const std::string body = midi.substr(second + 8);
  const auto head = nuvor::midi_file_head(nuvor::midi_timing(in.settings.whole_ticks),
                                          static_cast<std::uint32_t>(body.size()));
  if (const char* fault =
          nuvor::fuzzing::midi_file_fault(std::string(head.data(), head.size()) + body)) {
    fail(fault);
  }
  std::string score;
  nuvor::StringSink score_sink(score);
  if (!nuvor::write_piece_score(piece, sources, score_sink, console, in.settings.whole_ticks)
           .empty()) {
    fail("the voices' score failed on memory");
  }
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  if (xmlSAXUserParseMemory(&handler, nullptr, score.data(), static_cast<int>(score.size())) != 0) {
    fail("the voices' score is not well-formed XML");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  return 0;
}

// The source in the playground page: the text it opens with must come
// back whole from its element, which nothing in it may close.
void check_playground_page(std::string_view source) {
  constexpr std::string_view kPage =
      "<p>\n<textarea id=\"nuvor-initial-source\" data-name=\"song.NVS\" hidden></textarea>\n</p>";
  std::string page;
  nuvor::StringSink sink(page);
  nuvor::MemorySource bytes(source);
  if (!nuvor::write_playground_page(kPage, sink, "a\"<&.NVS", bytes).empty()) {
    fail("the playground page was refused");
  }
  const std::size_t open = page.find(" hidden>");
  const std::size_t close = page.find("</textarea>");
  if (open == std::string::npos || close == std::string::npos || close < open ||
      page.find("</textarea>", close + 1) != std::string::npos ||
      page.find('"', close) != page.npos) {
    fail("the playground page's source is not held in its element");
  }
  std::string text;
  const std::string_view held(page.data() + open + 8, close - open - 8);
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (held[i] == '<') fail("a '<' stands unescaped in the playground page's source");
    if (held[i] != '&') {
      text += held[i];
      continue;
    }
    const std::size_t end = held.find(';', i);
    const std::string_view entity = held.substr(i, end == held.npos ? held.npos : end - i + 1);
    if (entity == "&amp;")
      text += '&';
    else if (entity == "&lt;")
      text += '<';
    else if (entity == "&quot;")
      text += '"';
    else
      fail("an unknown entity in the playground page's source");
    i += entity.size() - 1;
  }
  if (text != source) fail("the playground page's source differs from the source");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = split(data, size);
  const std::int16_t whole = in.settings.whole_ticks;

  nuvor::NullSink null_sink;
  std::string track;
  std::string svg;
  std::string threaded;
  std::string track_beside;
  {
    nuvor::StringSink track_sink(track);
    nuvor::StringSink svg_sink(svg);
    nuvor::StringSink threaded_sink(threaded);
    nuvor::TextWriter svg_text(svg_sink);
    nuvor::TextWriter console(null_sink);
    nuvor::MidiTrackWriter midi(track_sink, console, whole);
    // The piano roll as nvs2mid draws it: from the events kept in a spool
    // while the compile measures the piece.
    nuvor::PieceExtent extent;
    nuvor::EventSpool spool;
    nuvor::BarCheck check(console, whole);
    nuvor::ThreadedListing listing(threaded_sink);
    // The same track written on a thread beside the compile, as nvs2mid
    // writes a long piece's.
    nuvor::StringSink beside_sink(track_beside);
    nuvor::TextWriter beside_console(null_sink);
    nuvor::MidiTrackWriter midi_beside(beside_sink, beside_console, whole);
    nuvor::ThreadedSink beside(midi_beside);
    nuvor::FanoutSink all{&midi, &extent, &spool, &check, &listing, &beside};
    nuvor::compile(in.source, all, console, in.settings);
    beside.finish();
    if (!midi.finish() || !midi_beside.finish()) fail("the MIDI writer failed on memory");
    // All of it in one picture, as on standard output.
    nuvor::SinglePicture picture(svg_text);
    nuvor::PianoRollWriter roll(picture, whole, extent);
    if (!spool.replay(roll)) fail("the event spool lost events");
    if (!roll.finish()) fail("the piano roll failed on memory");
    svg_text.flush();
    if (!listing.finish()) fail("the threaded listing failed on memory");
  }

  const auto head =
      nuvor::midi_file_head(nuvor::midi_timing(whole), static_cast<std::uint32_t>(track.size()));
  const std::string file = std::string(head.data(), head.size()) + track;
  if (const char* fault = nuvor::fuzzing::midi_file_fault(file)) fail(fault);
  check_svg(svg);
  if (track_beside != track) fail("the track written beside the compile differs");
  if (threaded != plain_listing(in.source, in.settings)) {
    fail("the threaded listing differs from the plain one");
  }
  check_playground_page(in.source);
  check_piece_writers(in);
  check_piece_score_form(in);
  check_piece_voices(in);
  return 0;
}
