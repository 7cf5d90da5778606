/*
 * Turns events into JSON Lines. For each event, begin() sets the clock's tempo and writes the
 * shared fields, the event's method adds its own, and end() closes the object; notes and pauses
 * advance the clock only afterwards, so a line's time is its event's start. Quoted text arrives in
 * pieces, and its line stays open from the first piece until quoted_text_end(). Between pieces,
 * pending_ holds a cut character and exact_ keeps the bytes in case some have to be replaced.
 */
#include "formats/json/json_events_writer.hpp"

#include <cstdio>
#include <cstring>

#include "core/note_names.hpp"
#include "io/utf8.hpp"

namespace nuvor {

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

// A name (a part's source) as a JSON string: a byte that is no part of a
// UTF-8 character becomes U+FFFD, so the line stays valid JSON.
std::string json_quoted(std::string_view text) {
  std::string quoted = "\"";
  while (!text.empty()) {
    const char c = text.front();
    const auto byte = static_cast<unsigned char>(c);
    std::size_t used = 1;
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\u00";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else if (byte < 0x80) {
      quoted += c;
    } else if (const int n = utf8_sequence_length(text); n > 0) {
      used = static_cast<std::size_t>(n);
      quoted.append(text.substr(0, used));
    } else {
      // A character cut off by the end of the text lands here too, one replacement for each of its
      // bytes, since nothing follows that could complete it.
      quoted += kReplacementCharacter;
    }
    text.remove_prefix(used);
  }
  return quoted + '"';
}

JsonEventsWriter::JsonEventsWriter(TextWriter& out, std::int16_t whole_ticks,
                                   const EventPlace& place)
    : JsonEventsWriter(out, whole_ticks, place, {}) {}

JsonEventsWriter::JsonEventsWriter(TextWriter& out, std::int16_t whole_ticks,
                                   const EventPlace& place, std::string_view parts_field)
    : out_(out), place_(place), clock_(whole_ticks), whole_ticks_(whole_ticks) {
  // The mark opens the first line's object, brace included, so the fields after it each start with
  // a comma.
  out_.write(kJsonEventsMark);
  out_.write(",\"version\":1");
  field("whole_ticks", whole_ticks);
  if (!parts_field.empty()) {
    out_.write(",\"parts\":");
    out_.write(parts_field);
  }
  out_.write("}\n");
}

void JsonEventsWriter::set_part(int number, std::string_view source, const TempoMap* tempos,
                                int voice) {
  // An open text still belongs to the former part, and its object must be closed before another
  // event's line begins.
  if (in_text_) quoted_text_end();
  clock_ = PlayingClock(whole_ticks_);
  tempos_ = tempos;
  // The cursor goes back with the clock, because the lookups in the tempo map start again from the
  // beginning of the piece.
  tempo_cursor_ = 0;
  part_ = number;
  voice_ = voice;
  part_fields_ = ",\"part\":" + std::to_string(number) + ",\"source\":" + json_quoted(source);
  if (voice > 0) part_fields_ += ",\"voice\":" + std::to_string(voice);
}

void JsonEventsWriter::set_turn(std::string_view source, std::string_view section, int pass) {
  if (in_text_) quoted_text_end();
  // Built anew rather than appended to, so that the former turn's section and pass drop out; part
  // and voice are those of the last set_part().
  part_fields_ = ",\"part\":" + std::to_string(part_) + ",\"source\":" + json_quoted(source);
  if (voice_ > 0) part_fields_ += ",\"voice\":" + std::to_string(voice_);
  part_fields_ += ",\"section\":" + json_quoted(section) + ",\"pass\":" + std::to_string(pass);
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
  // Looked up at the event's own tick, before the seconds are read below.
  if (tempos_ != nullptr) clock_.set_tempo(tempos_->tempo_at(clock_.ticks(), tempo_cursor_));
  field("tick", clock_.ticks());
  // Microseconds are finer than any player needs and keep the text short.
  // printf's %f rounds exactly in every C library this is built with (the
  // WebAssembly build's has no floating-point to_chars); the programs never
  // set a locale, so the point is always '.'.
  char digits[48];
  const int length = std::snprintf(digits, sizeof digits, "%.6f", clock_.seconds());
  out_.write(",\"seconds\":");
  // snprintf returns the length the whole number needs, even when it was cut; at most 47
  // characters precede the closing zero in the 48 bytes, and an error shows none.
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
  // The remainder keeps the sign of the note: -1 % 12 is -1, which becomes 11 and stays a valid
  // index into the names.
  if (pitch_class < 0) pitch_class += 12;
  out_.write(",\"name\":\"");
  out_.write((sharp_names ? kSharpNames : kFlatNames)[static_cast<std::size_t>(pitch_class)]);
  // Note 60 gives octave 60 / 12 - 1 = 4.
  out_.write_int(note / 12 - 1);
  out_.put('"');
  field("step", step);
  field("gate", gate);
  field("velocity", velocity);
  length_place();
  end();
  // The step, not the gate, moves the clock: after a step of 24 with a gate of 20, the next event
  // is 24 ticks later.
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
  // With a tempo map the line is still written, but begin() alone sets the clock's tempo, from the
  // map.
  if (tempos_ == nullptr) clock_.set_tempo(tempo);
}

// Quoted text is any bytes: a JSON string holds characters, so well-formed
// UTF-8 goes in as it is and each stray byte as U+FFFD; a text that lost
// bytes so also gets "bytes", every byte of it in hexadecimal.
void JsonEventsWriter::quoted_text(std::string_view bytes) {
  if (!in_text_) {
    begin("text");
    out_.write(",\"text\":\"");
    in_text_ = true;
    pending_len_ = 0;
    replaced_ = false;
    exact_.clear();
  }
  // Kept from the first piece on, because a stray byte may turn up only after earlier pieces have
  // been written out.
  exact_.append(bytes.data(), bytes.size());
  // The held bytes come before these in the text, so they are settled first; whatever completes
  // them is taken off the front of `bytes`.
  drain_pending(bytes, true);
  text_bytes(bytes, true);
}

// A character cut by the last piece is completed from `bytes`; what can't
// be completed goes out as stray bytes.
void JsonEventsWriter::drain_pending(std::string_view& bytes, bool more_follows) {
  // If one piece ends in E2 82 and the next begins with AC, the held bytes are still incomplete,
  // AC joins them, and the three go out as one character.
  while (pending_len_ > 0) {
    const std::string_view held(pending_.data(), pending_len_);
    int n = utf8_sequence_length(held);
    if (n < 0 && !bytes.empty()) {
      pending_[pending_len_++] = bytes.front();
      bytes.remove_prefix(1);
      continue;
    }
    if (n < 0 && more_follows) return;
    // An ordinary byte can be held after a failed completion: E2 followed by a quote mark gives
    // U+FFFD for E2, then the quote mark, which still needs its escape.
    if (static_cast<unsigned char>(held.front()) < 0x80) {
      write_text_escaped(held.substr(0, 1));
      n = 1;
    } else if (n > 0) {
      out_.write(held.substr(0, static_cast<std::size_t>(n)));
    } else {
      out_.write(kReplacementCharacter);
      replaced_ = true;
      n = 1;
    }
    const auto used = static_cast<std::size_t>(n);
    // The bytes left over move to the front, where the next round reads them as a new start; the
    // two ranges may overlap, hence memmove.
    std::memmove(pending_.data(), pending_.data() + used, pending_len_ - used);
    pending_len_ -= used;
  }
}

void JsonEventsWriter::text_bytes(std::string_view bytes, bool more_follows) {
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    std::size_t used = 1;
    if (byte < 0x80) {
      write_text_escaped(bytes.substr(0, 1));
    } else {
      const int n = utf8_sequence_length(bytes);
      if (n < 0 && more_follows) {
        // pending_ is empty here: drain_pending() returns with held bytes only when it has used up
        // `bytes`, and then this loop doesn't run.
        for (char c : bytes) pending_[pending_len_++] = c;
        return;
      }
      if (n > 0) {
        used = static_cast<std::size_t>(n);
        out_.write(bytes.substr(0, used));
      } else {
        out_.write(kReplacementCharacter);
        replaced_ = true;
      }
    }
    bytes.remove_prefix(used);
  }
}

void JsonEventsWriter::write_text_escaped(std::string_view sequence) {
  const char c = sequence.front();
  const auto byte = static_cast<unsigned char>(c);
  if (c == '"' || c == '\\') {
    out_.put('\\');
    out_.put(c);
  } else if (byte < 0x20 || byte == 0x7F) {
    out_.write("\\u00");
    out_.put(kHex[byte >> 4]);
    out_.put(kHex[byte & 15]);
  } else {
    out_.put(c);
  }
}

void JsonEventsWriter::write_exact_bytes() {
  // Closes the "text" string and opens "bytes", whose closing quote quoted_text_end() writes.
  out_.write("\",\"bytes\":\"");
  if (exact_.start_reading()) {
    char piece[256];
    while (const std::size_t n = exact_.read(piece, sizeof piece)) {
      for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(piece[i]);
        out_.put(kHex[byte >> 4]);
        out_.put(kHex[byte & 15]);
      }
    }
  }
  exact_.clear();
}

void JsonEventsWriter::quoted_text_end() {
  // A text without a single piece still gets its line, with an empty string.
  if (!in_text_) quoted_text({});
  std::string_view nothing;
  // Must come before replaced_ is tested: a character still cut at the end goes out as U+FFFD here
  // and sets it.
  drain_pending(nothing, false);
  if (replaced_) write_exact_bytes();
  out_.write("\"}\n");
  in_text_ = false;
}

}  // namespace nuvor
