/*
 * Describes in Markdown what stands at a place in the source. hover_at finds the token there,
 * joins a touching number to its directive, and looks in the music index for an event made at that
 * element. A directive or octave mark that made none is explained from its letters by
 * setting_text; everything else goes to event_hover, which picks a text by the kind of the indexed
 * element. Both give the stretch of source that the words belong to.
 */
#include "lsp/hover_text.hpp"

#include <charconv>
#include <cstdio>

#include "core/note_names.hpp"
#include "lsp/source_tokens.hpp"

namespace nuvor::lsp {

namespace {

std::string seconds_text(double seconds) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.3f s", seconds);
  return digits;
}

// The note's name as the listing spells it: sharps or flats as the key
// asks, octave 4 the one of middle C (MIDI 60).
std::string note_name(std::int16_t note, bool sharp_names) {
  int pitch_class = note % 12;
  // A remainder in C++ takes the sign of the note: -1 % 12 is -1, which becomes 11 here, so the
  // index into the names stays from 0 to 11.
  if (pitch_class < 0) pitch_class += 12;
  return std::string(
             (sharp_names ? kSharpNames : kFlatNames)[static_cast<std::size_t>(pitch_class)]) +
         std::to_string(note / 12 - 1);
}

// "beat 3" or "beat 2 and 1/3": beats of the time signature in force.
std::string beat_text(const IndexedElement& e, std::int16_t whole) {
  const std::int64_t den = e.time_den > 0 ? e.time_den : 4;
  // ticks * den / whole beats have gone by in the bar.
  const std::int64_t scaled = std::int64_t{e.tick_in_bar} * den;
  // With a whole of 192 ticks, tick 120 of a bar in 3/4 gives 480 / 192: 2 beats gone by and 96
  // left over, so "beat 3 and 1/2". A whole of 0 or less gives beat 1 instead of a division by
  // zero.
  const std::int64_t beats = whole > 0 ? scaled / whole : 0;
  std::int64_t rest = whole > 0 ? scaled % whole : 0;
  std::string text = "beat " + std::to_string(beats + 1);
  if (rest != 0) {
    std::int64_t d = whole;
    // Euclid's algorithm: when b reaches 0, a is the greatest common divisor of the rest and the
    // whole, and both are divided by it. 64 of 192 becomes 1/3.
    for (std::int64_t a = rest, b = d; b != 0;) {
      const std::int64_t t = a % b;
      a = b;
      b = t;
      if (b == 0) {
        rest /= a;
        d /= a;
      }
    }
    text += " and " + std::to_string(rest) + "/" + std::to_string(d);
  }
  return text;
}

std::string place_text(SourcePlace at) {
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

std::string when_text(const IndexedElement& e, std::int16_t whole) {
  return "bar " + std::to_string(e.bar) + ", " + beat_text(e, whole) + "; " +
         seconds_text(e.seconds) + " from the start (tick " + std::to_string(e.tick) + ")";
}

std::string length_text(const TextDocument& document, const IndexedElement& e) {
  if (!e.length.known()) return "length: none known";
  // A length placed at the element itself stands for one that was not written.
  if (e.length == e.at) return "length: none written, the default length (L)";
  const std::string written = token_text_at(document, e.length);
  return "length: `" + written + "` at " + place_text(e.length);
}

std::string note_text(const TextDocument& document, const MusicIndex& index,
                      const IndexedElement& e) {
  std::string text;
  if (e.kind == ElementKind::kNote) {
    text = "**" + note_name(e.value[0], e.sharp_names) + "** (MIDI " + std::to_string(e.value[0]) +
           ")";
  } else {
    text = "**rest**";
  }
  // Two spaces before a line feed make Markdown break the line, here and in the texts below.
  text += "  \n" + when_text(e, index.whole_ticks);
  text += "  \nstep " + std::to_string(e.value[1]) + " ticks, gate " + std::to_string(e.value[2]) +
          " ticks";
  if (e.kind == ElementKind::kNote) text += ", velocity " + std::to_string(e.value[3]);
  text += "  \n" + length_text(document, e);
  return text;
}

// value[0] is the number of the bar that begins, value[1] the ticks in the one that ended. The
// cases are tried in order: no time signature, a pickup, a bar that fits. Only a bar that is none
// of these has value[2] read as the index of its report.
std::string bar_text(const MusicIndex& index, const IndexedElement& e) {
  const std::int32_t closed = e.value[0] - 1;
  std::string text = "**bar line**: bar " + std::to_string(closed) + " ends, bar " +
                     std::to_string(e.value[0]) + " begins";
  const std::string holds =
      "bar " + std::to_string(closed) + " holds " + std::to_string(e.value[1]) + " ticks";
  if (!e.have_time) return text + "  \n" + holds + "; no time signature to check it against";
  const std::string time = "TIME " + std::to_string(e.time_num) + "/" + std::to_string(e.time_den);
  if (e.pickup) {
    return text + "  \n" + holds + ", less than " + time +
           " asks: a pickup (an upbeat), which the bar check leaves alone";
  }
  if (e.fits) return text + "  \n" + holds + ", as " + time + " asks: it fits";
  const auto report = static_cast<std::size_t>(e.value[2]);
  // An index past the end of the reports falls back to the plain count of ticks.
  return text + "  \nit does not fit: " +
         (report < index.bar_reports.size() ? index.bar_reports[report] : holds);
}

std::string directive_text(const MusicIndex& index, const IndexedElement& e) {
  switch (e.kind) {
    case ElementKind::kKeySignature:
      // value[0] counts the signs and value[1] tells sharps from flats, so 1 with a nonzero
      // value[1] reads "1 sharp" and 3 with 0 reads "3 flats".
      return "**key signature**: " + std::to_string(e.value[0]) +
             (e.value[1] ? " sharp" : " flat") + (e.value[0] == 1 ? "" : "s") +
             "; names are spelled with " + (e.value[1] ? "sharps" : "flats") + " from here on";
    case ElementKind::kTimeSignature: {
      std::string text =
          "**time signature** " + std::to_string(e.value[0]) + "/" + std::to_string(e.value[1]);
      // The ticks of a bar are named only when they come out whole: 192 ticks to a whole note and
      // 3/4 give 576 / 4 = 144. The denominator is tested first, which keeps the remainder from
      // dividing by zero, and the product is taken in 64 bits.
      if (e.value[1] > 0 && std::int64_t{index.whole_ticks} * e.value[0] % e.value[1] == 0)
        text += ": a bar holds " +
                std::to_string(std::int64_t{index.whole_ticks} * e.value[0] / e.value[1]) +
                " ticks";
      return text + " from here on";
    }
    case ElementKind::kVolume:
      return "**volume**: velocity " + std::to_string(e.value[0]) + " from here on (it was " +
             std::to_string(e.before) + ")";
    case ElementKind::kTempo:
      return "**tempo**: " + std::to_string(e.value[0]) +
             " quarter notes a minute from here on (it was " + std::to_string(e.before) + ")";
    case ElementKind::kText:
      // Here value[0] is no number to show but a position in index.texts, and it has to be a valid
      // one.
      return "**text** \"" + index.texts[static_cast<std::size_t>(e.value[0])] +
             "\": a section title";
    default:
      return {};
  }
}

std::string element_text(const TextDocument& document, const MusicIndex& index,
                         const IndexedElement& e) {
  switch (e.kind) {
    case ElementKind::kNote:
    case ElementKind::kRest:
      return note_text(document, index, e);
    case ElementKind::kBar:
      return bar_text(index, e);
    default:
      return directive_text(index, e);
  }
}

// What an element that makes no event sets: the default length, the gate,
// the octave, a pending tone, or nothing at all.
std::string setting_text(std::string_view element, std::string_view number) {
  const char letter = element.empty() ? 0 : element.front();
  const std::string n(number);
  // Small letters are turned into capitals first, so l8 and L8 get the same words. An empty
  // element gives 0 and ends in the default case, with no words.
  switch (letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter) {
    case 'L':
      // The 8 of L8 gives "lasts 1/8"; without a number a question mark takes its place.
      return "**default length** L" + n + ": a note written without a length lasts 1/" +
             (n.empty() ? "?" : n) + " of a whole note from here on";
    case 'Q':
      return "**gate** Q" + n + ": notes sound " + (n.empty() ? "?" : n) +
             " eighths of their length from here on (9 or more: all of it)";
    case 'O':
      return "**octave** O" + n + ": notes are in octave " + (n.empty() ? "?" : n) +
             " from here on";
    case '>':
      return "**octave up**: notes are an octave higher from here on";
    case '<':
      return "**octave down**: notes are an octave lower from here on";
    case '_':
      return "**pending tone**: the next note, chord or tuplet sounds this tone with its own";
    case 'M':
    case 'S':
    case '@':
    case 'Y':
    case 'Z':
    case '!':
    case 'W':
      return "**" + std::string(element) + n + "**: accepted, and sets nothing";
    default:
      return {};
  }
}

std::optional<HoverText> event_hover(const TextDocument& document, const MusicIndex& index,
                                     SourcePlace at) {
  // A half-open range of indices into index.elements. Several entries are one written element that
  // sounds several times; the first supplies the bar, time and values shown, and the size of the
  // range gives the count.
  const auto [first, last] = index.at_or_before(at);
  if (first == last) return std::nullopt;
  const IndexedElement& e = index.elements[first];
  // Only the element's own characters: a blank between ends it.
  if (!same_word(document, e.at, at)) return std::nullopt;
  HoverText hover;
  // Starts at the element and not at the place asked about, so the range is the same wherever in
  // the word that place is.
  hover.from = e.at;
  hover.to = token_end(document, e.at);
  hover.markdown = element_text(document, index, e);
  if (last - first > 1) hover.markdown += "  \n*sounds " + std::to_string(last - first) + " times*";
  return hover;
}

bool sets_something(TokenClass kind) {
  return kind == TokenClass::kDirective || kind == TokenClass::kOctave;
}

}  // namespace

std::optional<HoverText> hover_at(const TextDocument& document, const MusicIndex& index,
                                  SourcePlace at) {
  SourceToken token{};
  SourceToken before{};
  if (!token_covering(document, at, token, &before)) return std::nullopt;
  // A directive's number belongs to its directive.
  SourceToken element = token;
  // No bytes means no number: taking this stretch of the text later gives an empty string.
  SourceToken number{token.offset, 0, TokenClass::kOther};
  // The two tokens have to touch. Asked about the 8 in L8, the hover is for the L with 8 as its
  // number; in "L 8" the blank keeps them apart.
  if ((token.kind == TokenClass::kNumber || token.kind == TokenClass::kOctave) &&
      before.bytes > 0 && before.offset + before.bytes == token.offset &&
      sets_something(before.kind)) {
    element = before;
    number = token;
  }
  const SourcePlace element_at = document.place_of(element.offset);
  if (sets_something(element.kind)) {
    const auto [first, last] = index.at_or_before(element_at);
    // The index may give an element further back, so only one at exactly this place shows that the
    // directive made an event. Comparing first with last comes first, as an empty range has no
    // element to look at.
    const bool makes_event = first != last && index.elements[first].at == element_at;
    if (!makes_event) {
      const std::string_view text = document.text();
      // When the place is on the letter, its number has not been seen yet, so the digits right
      // behind it are gathered here. Both characters of Q6 thus give the same words and the same
      // range.
      if (number.bytes == 0 && element.offset + element.bytes < text.size() &&
          text[element.offset + element.bytes] >= '0' &&
          text[element.offset + element.bytes] <= '9') {
        std::size_t end = element.offset + element.bytes;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        number = {element.offset + element.bytes, end - element.offset - element.bytes,
                  TokenClass::kNumber};
      }
      std::string words = setting_text(text.substr(element.offset, element.bytes),
                                       text.substr(number.offset, number.bytes));
      // With no words for this element, control goes on to event_hover, which may still find an
      // event whose word covers the place.
      if (!words.empty())
        return HoverText{std::move(words), element_at,
                         document.place_of(number.bytes > 0 ? number.offset + number.bytes
                                                            : element.offset + element.bytes)};
    }
  }
  return event_hover(document, index, at);
}

}  // namespace nuvor::lsp
