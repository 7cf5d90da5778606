#include "output/listing_writer.hpp"

#include "output/note_names.hpp"
#include "score/arith16.hpp"

namespace nuvor {

// " %3d %3d %3d %3d %-2s%d\n"
void ListingWriter::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                         std::int16_t velocity, bool sharp_names) {
  // Callers pass positive note numbers only; the fold keeps the lookup in
  // the table whatever arrives.
  int pitch_class = rem16(note, 12);
  if (pitch_class < 0) pitch_class += 12;
  const std::string_view name = (sharp_names ? kSharpNames : kFlatNames)[pitch_class];
  out_.put(' ');
  out_.write_padded(note, 3);
  out_.put(' ');
  out_.write_padded(step, 3);
  out_.put(' ');
  out_.write_padded(gate, 3);
  out_.put(' ');
  out_.write_padded(velocity, 3);
  out_.put(' ');
  out_.write(name);
  if (name.size() < 2) out_.put(' ');
  out_.write_int(sub16(div16(note, 12), 1));
  out_.put('\n');
}

// " %3d %3d %3d %3d %s\n" with 0, step, gate, 0, "PAUSE"
void ListingWriter::pause(std::int16_t step, std::int16_t gate) {
  out_.write("   0 ");
  out_.write_padded(step, 3);
  out_.put(' ');
  out_.write_padded(gate, 3);
  out_.write("   0 PAUSE\n");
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
