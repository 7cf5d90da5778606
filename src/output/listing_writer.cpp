#include "output/listing_writer.hpp"

#include <cstring>

#include "output/line_format.hpp"
#include "output/note_names.hpp"
#include "score/arith16.hpp"

namespace nuvor {

// The longest line: " " and four fields of up to 6 characters with their
// blanks, a name of 2, an octave of up to 6, then "\r\n".
constexpr std::size_t kMaxEventLine = 48;

// " %3d %3d %3d %3d %-2s%d\n"
void ListingWriter::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                         std::int16_t velocity, bool sharp_names) {
  // Callers pass positive note numbers only; the fold keeps the lookup in
  // the table whatever arrives.
  int pitch_class = rem16(note, 12);
  if (pitch_class < 0) pitch_class += 12;
  const std::string_view name = (sharp_names ? kSharpNames : kFlatNames)[pitch_class];
  char* const start = out_.claim(kMaxEventLine);
  char* p = start;
  *p++ = ' ';
  p = format_int(p, note, 3);
  *p++ = ' ';
  p = format_int(p, step, 3);
  *p++ = ' ';
  p = format_int(p, gate, 3);
  *p++ = ' ';
  p = format_int(p, velocity, 3);
  *p++ = ' ';
  *p++ = name[0];
  *p++ = name.size() > 1 ? name[1] : ' ';
  p = format_int(p, sub16(div16(note, 12), 1), 0);
  *p++ = '\r';
  *p++ = '\n';
  out_.commit(static_cast<std::size_t>(p - start));
}

// " %3d %3d %3d %3d %s\n" with 0, step, gate, 0, "PAUSE"
void ListingWriter::pause(std::int16_t step, std::int16_t gate) {
  char* const start = out_.claim(kMaxEventLine);
  char* p = start;
  std::memcpy(p, "   0 ", 5);
  p += 5;
  p = format_int(p, step, 3);
  *p++ = ' ';
  p = format_int(p, gate, 3);
  std::memcpy(p, "   0 PAUSE\r\n", 12);
  p += 12;
  out_.commit(static_cast<std::size_t>(p - start));
}

// "BAR %3d %3d\n"
void ListingWriter::bar(std::int16_t number, std::int16_t ticks) {
  out_.write("BAR ");
  out_.write_padded(number, 3);
  out_.put(' ');
  out_.write_padded(ticks, 3);
  out_.put('\n');
}

// "WITH %d SHARPS\n" or "WITH %d FLATTS\n"
void ListingWriter::key_signature(std::int16_t count, bool sharps) {
  out_.write("WITH ");
  out_.write_int(count);
  // FLATTS is part of the exact layout; another spelling would show up in users' diffs.
  out_.write(sharps ? " SHARPS\n" : " FLATTS\n");
}

// "TIME %d/%d\n"
void ListingWriter::time_signature(std::int16_t numerator, std::int16_t denominator) {
  out_.write("TIME ");
  out_.write_int(numerator);
  out_.put('/');
  out_.write_int(denominator);
  out_.put('\n');
}

// "VOLUME %d\n"
void ListingWriter::volume(std::int16_t velocity) {
  out_.write("VOLUME ");
  out_.write_int(velocity);
  out_.put('\n');
}

// "TEMPO %d\n"
void ListingWriter::tempo(std::int16_t tempo) {
  out_.write("TEMPO ");
  out_.write_int(tempo);
  out_.put('\n');
}

}  // namespace nuvor
