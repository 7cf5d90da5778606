/*
 * Writes each event to the text writer as soon as it comes, keeping no state between events.
 * Notes, pauses and bars are formatted directly in room claimed from the writer, while the rest
 * are put together from small writes.
 */
#include "formats/listing/listing_writer.hpp"

#include <cstdint>

#include "formats/listing/event_lines.hpp"

namespace nuvor {

// " %3d %3d %3d %3d %-2s%d\n"
void ListingWriter::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                         std::int16_t velocity, bool sharp_names) {
  // Room for the longest line is claimed, but only the bytes formatted are committed: note 60 with
  // step 24, gate 20 and velocity 90 takes four fields of 4 bytes and a tail of 6, so 22 of the
  // 48.
  char* const start = out_.claim(kMaxEventLine);
  char* const end = format_note_line(start, note, step, gate, velocity, sharp_names);
  out_.commit(static_cast<std::size_t>(end - start));
}

void ListingWriter::pause(std::int16_t step, std::int16_t gate) {
  char* const start = out_.claim(kMaxEventLine);
  out_.commit(static_cast<std::size_t>(format_pause_line(start, step, gate) - start));
}

void ListingWriter::bar(std::int16_t number, std::int16_t ticks) {
  char* const start = out_.claim(kMaxEventLine);
  out_.commit(static_cast<std::size_t>(format_bar_line(start, number, ticks) - start));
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
