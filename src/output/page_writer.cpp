/*
 * Writes a piece as a single HTML page that holds its events, its source text and the script that
 * works on them. The constructor writes the page's head and opens the EVENTS array, each event
 * method adds to it, and finish() closes it and writes the rest, so finish() must come last and
 * once. Rows take their time from clock_, which notes and pauses move on, and their source place
 * from place_, which has to be up to date before each event call.
 */
#include "output/page_writer.hpp"

#include <charconv>

#include "output/note_names.hpp"
#include "output/page_assets.hpp"

namespace nuvor {

PageWriter::PageWriter(TextWriter& out, std::int16_t whole_ticks, const EventPlace& place,
                       std::string_view title, std::string_view audio)
    : out_(out), place_(place), clock_(whole_ticks), audio_(audio) {
  out_.write("<!DOCTYPE html>\n");
  out_.write(kPageMark);
  out_.write("\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>");
  // In a title only these two characters could be read as markup or as the start of a character
  // reference.
  for (const char c : title) {
    if (c == '<') {
      out_.write("&lt;");
    } else if (c == '&') {
      out_.write("&amp;");
    } else {
      out_.put(c);
    }
  }
  out_.write("</title>\n<style>");
  out_.write(kPageStyle);
  out_.write(
      "</style></head>\n<body>\n<div id=\"controls\"><button id=\"play\">Play</button>"
      "<button id=\"pause\">Pause</button>"
      "<input id=\"slider\" type=\"range\" min=\"0\" max=\"1\" step=\"0.001\" value=\"0\">"
      "<span id=\"clock\"></span></div>\n<div id=\"roll\"></div>\n<pre id=\"source\"></pre>\n"
      "<script>\nconst EVENTS = [\n");
}

void PageWriter::seconds(double value) {
  char digits[32];
  // to_chars ignores the locale, so the decimal mark is a point, as JavaScript needs: 0.5 becomes
  // 0.5000.
  const auto done =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
  out_.write(std::string_view(digits, static_cast<std::size_t>(done.ptr - digits)));
}

// Leaves the row open after the column, so that the caller can add the fields of its kind.
void PageWriter::begin(char kind) {
  out_.write("[\"");
  out_.put(kind);
  out_.write("\",");
  out_.write_int(clock_.ticks());
  out_.put(',');
  seconds(clock_.seconds());
  out_.put(',');
  out_.write_int(place_.element.line);
  out_.put(',');
  out_.write_int(place_.element.column);
}

void PageWriter::string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_.put('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_.put('\\');
      out_.put(c);
    } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
      // Escaped so that no "</script>" or comment can end the script early.
      out_.write("\\u00");
      out_.put(kHex[byte >> 4]);
      out_.put(kHex[byte & 15]);
    } else {
      out_.put(c);
    }
  }
  out_.put('"');
}

void PageWriter::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                      std::int16_t velocity, bool sharp_names) {
  // The roll shows what the MIDI file plays.
  if (note >= 0 && note <= 127 && gate > 0 && velocity > 0) {
    // The row is written before the clock moves, so it carries the note's start.
    begin('n');
    out_.put(',');
    out_.write_int(note);
    out_.write(",\"");
    out_.write((sharp_names ? kSharpNames : kFlatNames)[static_cast<std::size_t>(note % 12)]);
    // Note 60 takes name 0 of the table and octave 60 / 12 - 1 = 4.
    out_.write_int(note / 12 - 1);
    out_.write("\",");
    out_.write_int(velocity > 127 ? 127 : velocity);
    out_.put(',');
    seconds(clock_.seconds_for(gate));
    out_.put(',');
    out_.write_int(place_.length.line);
    out_.put(',');
    out_.write_int(place_.length.column);
    end();
  }
  // Outside the test, because a note left off the roll still takes up its step; the gate sets only
  // the length shown.
  clock_.advance(step);
}

void PageWriter::pause(std::int16_t step, std::int16_t) {
  if (step > 0) {
    begin('p');
    out_.put(',');
    seconds(clock_.seconds_for(step));
    end();
  }
  clock_.advance(step);
}

void PageWriter::bar(std::int16_t number, std::int16_t) {
  begin('b');
  out_.put(',');
  out_.write_int(number);
  end();
}

// The label and the ending bring their own blanks, as in "key " 2 " sharps". They are written
// without escaping, so pass only plain fixed words.
void PageWriter::setting(std::string_view label, std::int64_t value, std::string_view after) {
  begin('s');
  out_.write(",\"");
  out_.write(label);
  out_.write_int(value);
  out_.write(after);
  out_.put('"');
  end();
}

void PageWriter::key_signature(std::int16_t count, bool sharps) {
  setting("key ", count, sharps ? " sharps" : " flats");
}

void PageWriter::time_signature(std::int16_t numerator, std::int16_t denominator) {
  // Two numbers do not fit setting(), so the row is built here in the same shape.
  begin('s');
  out_.write(",\"time ");
  out_.write_int(numerator);
  out_.put('/');
  out_.write_int(denominator);
  out_.put('"');
  end();
}

void PageWriter::volume(std::int16_t velocity) {
  setting("volume ", velocity);
}

void PageWriter::tempo(std::int16_t tempo) {
  setting("tempo ", tempo);
  // The new tempo counts for the steps that follow; the time already passed stays as it was.
  clock_.set_tempo(tempo);
}

// A quoted text is marked once, at its opening quote.
void PageWriter::quoted_text_end() {
  begin('t');
  end();
}

void PageWriter::finish(SourceLines& source) {
  out_.write("];\nconst PIECE = {seconds: ");
  // By now the clock has taken every step, so this is the length of the whole piece.
  seconds(clock_.seconds());
  out_.write(", audio: ");
  if (audio_.empty()) {
    out_.write("null");
  } else {
    string(audio_);
  }
  out_.write("};\nconst SOURCE = [\n");
  std::string text;
  // Source lines count from 1, like the lines in the event rows, and the first one that cannot be
  // had ends the list.
  for (std::uint32_t line = 1; source.line(line, text); ++line) {
    string(text);
    out_.write(",\n");
  }
  out_.write("];\n");
  // The script follows the constants because a const cannot be read before its declaration has
  // run.
  out_.write(kPageScript);
  out_.write("</script>\n</body></html>\n");
}

}  // namespace nuvor
