#include "formats/json/json_events_writer.hpp"

#include <cstdio>

#include "core/note_names.hpp"

namespace nuvor {

JsonEventsWriter::JsonEventsWriter(TextWriter& out, std::int16_t whole_ticks,
                                   const EventPlace& place)
    : out_(out), place_(place), clock_(whole_ticks) {
  out_.write(kJsonEventsMark);
  out_.write(",\"version\":1");
  field("whole_ticks", whole_ticks);
  out_.write("}\n");
}

void JsonEventsWriter::field(std::string_view name, std::int64_t value) {
  out_.write(",\"");
  out_.write(name);
  out_.write("\":");
  out_.write_int(value);
}

void JsonEventsWriter::begin(std::string_view kind) {
  out_.write("{\"event\":\"");
  out_.write(kind);
  out_.put('"');
  field("tick", clock_.ticks());
  // Microseconds are finer than any player needs and keep the text short.
  // printf's %f rounds exactly in every C library this is built with (the
  // WebAssembly build's has no floating-point to_chars); the programs never
  // set a locale, so the point is always '.'.
  char digits[48];
  const int length = std::snprintf(digits, sizeof digits, "%.6f", clock_.seconds());
  out_.write(",\"seconds\":");
  const int shown = length < 0 ? 0 : length < int{sizeof digits} ? length : int{sizeof digits} - 1;
  out_.write(std::string_view(digits, static_cast<std::size_t>(shown)));
  field("line", place_.element.line);
  field("column", place_.element.column);
}

void JsonEventsWriter::length_place() {
  field("length_line", place_.length.line);
  field("length_column", place_.length.column);
}

void JsonEventsWriter::end() {
  out_.write("}\n");
}

void JsonEventsWriter::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                            std::int16_t velocity, bool sharp_names) {
  begin("note");
  field("note", note);
  // The name as the listing spells it: pitch class and octave.
  int pitch_class = note % 12;
  if (pitch_class < 0) pitch_class += 12;
  out_.write(",\"name\":\"");
  out_.write((sharp_names ? kSharpNames : kFlatNames)[static_cast<std::size_t>(pitch_class)]);
  out_.write_int(note / 12 - 1);
  out_.put('"');
  field("step", step);
  field("gate", gate);
  field("velocity", velocity);
  length_place();
  end();
  clock_.advance(step);
}

void JsonEventsWriter::pause(std::int16_t step, std::int16_t gate) {
  begin("pause");
  field("step", step);
  field("gate", gate);
  length_place();
  end();
  clock_.advance(step);
}

void JsonEventsWriter::bar(std::int16_t number, std::int16_t ticks) {
  begin("bar");
  field("bar", number);
  field("ticks", ticks);
  end();
}

void JsonEventsWriter::key_signature(std::int16_t count, bool sharps) {
  begin("key");
  field("count", count);
  out_.write(sharps ? ",\"sharps\":true" : ",\"sharps\":false");
  end();
}

void JsonEventsWriter::time_signature(std::int16_t numerator, std::int16_t denominator) {
  begin("time");
  field("numerator", numerator);
  field("denominator", denominator);
  end();
}

void JsonEventsWriter::volume(std::int16_t velocity) {
  begin("volume");
  field("velocity", velocity);
  end();
}

void JsonEventsWriter::tempo(std::int16_t tempo) {
  begin("tempo");
  field("tempo", tempo);
  end();
  clock_.set_tempo(tempo);
}

void JsonEventsWriter::quoted_text(std::string_view bytes) {
  if (!in_text_) {
    begin("text");
    out_.write(",\"text\":\"");
    in_text_ = true;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_.put('\\');
      out_.put(c);
    } else if (byte < 0x20) {
      out_.write("\\u00");
      out_.put(kHex[byte >> 4]);
      out_.put(kHex[byte & 15]);
    } else {
      out_.put(c);
    }
  }
}

void JsonEventsWriter::quoted_text_end() {
  if (!in_text_) quoted_text({});
  out_.write("\"}\n");
  in_text_ = false;
}

}  // namespace nuvor
