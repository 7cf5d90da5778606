#include "formats/json/json_events_writer.hpp"

#include <cstdio>

#include "core/note_names.hpp"

namespace nuvor {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The bytes of a JSON string between its quotes.
void write_json_characters(TextWriter& out, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.put('\\');
      out.put(c);
    } else if (byte < 0x20) {
      out.write("\\u00");
      out.put(kHex[byte >> 4]);
      out.put(kHex[byte & 15]);
    } else {
      out.put(c);
    }
  }
}

}  // namespace

std::string json_quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      quoted += "\\u00";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

JsonEventsWriter::JsonEventsWriter(TextWriter& out, std::int16_t whole_ticks,
                                   const EventPlace& place)
    : JsonEventsWriter(out, whole_ticks, place, {}) {}

JsonEventsWriter::JsonEventsWriter(TextWriter& out, std::int16_t whole_ticks,
                                   const EventPlace& place, std::string_view parts_field)
    : out_(out), place_(place), clock_(whole_ticks), whole_ticks_(whole_ticks) {
  out_.write(kJsonEventsMark);
  out_.write(",\"version\":1");
  field("whole_ticks", whole_ticks);
  if (!parts_field.empty()) {
    out_.write(",\"parts\":");
    out_.write(parts_field);
  }
  out_.write("}\n");
}

void JsonEventsWriter::set_part(int number, std::string_view source, const TempoMap* tempos) {
  if (in_text_) quoted_text_end();
  clock_ = PlayingClock(whole_ticks_);
  tempos_ = tempos;
  tempo_cursor_ = 0;
  part_fields_ = ",\"part\":" + std::to_string(number) + ",\"source\":" + json_quoted(source);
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
  if (tempos_ != nullptr) clock_.set_tempo(tempos_->tempo_at(clock_.ticks(), tempo_cursor_));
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
  out_.write(part_fields_);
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
  if (tempos_ == nullptr) clock_.set_tempo(tempo);
}

void JsonEventsWriter::quoted_text(std::string_view bytes) {
  if (!in_text_) {
    begin("text");
    out_.write(",\"text\":\"");
    in_text_ = true;
  }
  write_json_characters(out_, bytes);
}

void JsonEventsWriter::quoted_text_end() {
  if (!in_text_) quoted_text({});
  out_.write("\"}\n");
  in_text_ = false;
}

}  // namespace nuvor
