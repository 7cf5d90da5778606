// The event listing, written on a thread of its own. The compile records
// each event in a few bytes and goes on; the other thread turns the records
// into the listing's lines and stores them, so formatting and the file
// system's time overlap with the compile instead of adding to it. The lines
// are exactly those of ListingWriter, in the same order; memory stays fixed.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/event_sink.hpp"
#include "formats/listing/listing_writer.hpp"
#include "io/byte_io.hpp"
#include "io/hand_off.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

class ThreadedListing final : public EventSink {
 public:
  // The listing goes to `file`, which only the listing's thread writes to
  // until finish() returns.
  explicit ThreadedListing(ByteSink& file);

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t gate) override;
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t velocity) override;
  void tempo(std::int16_t tempo) override;
  // The listing shows a tuplet only by its tones' steps.
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view bytes) override;
  // As in the listing: nothing marks the close of quoted text.
  void quoted_text_end() override {}

  // Waits until every line is written and flushed to the file. True when
  // the file took every byte.
  bool finish();

 private:
  // The ring of records: 768 KiB, some 150 thousand notes. Before its first
  // lines the listing's thread cuts away an old listing written in place
  // (a listing replaced whole starts as a new, empty file), which for one of
  // a million notes takes the file system some 7 ms; the compile goes on
  // filling the ring meanwhile (a block in about 0.7 ms) instead of
  // waiting for it. With ten blocks it had to wait, and a million notes
  // took some 10 % longer.
  static constexpr std::size_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kBlockCount = 12;
  static constexpr int kBatchLines = 64;  // lines formatted per claim on the text buffer
  static constexpr std::size_t kCacheLine = 64;

  // Stores one record: its kind, then its numbers, two bytes each.
  template <typename... Numbers>
  void record(char kind, Numbers... numbers);
  // The same with numbers known to lie from 0 to 255, a byte each.
  template <typename... Numbers>
  void record_small(char kind, Numbers... numbers);
  // Turns a block of records into lines, on the listing's thread.
  void write_lines(const char* records, std::size_t size);
  // The line of a record other than a note, pause or bar; returns the next.
  const char* write_other_line(const char* at);

  // The listing's thread writes text_ on every line, while the compile
  // reads this object's own table pointer on every event: each side keeps
  // to cache lines of its own, or every line written would take the line
  // away from the other core.
  alignas(kCacheLine) TextWriter text_;
  ListingWriter lines_;
  alignas(kCacheLine) HandOff hand_off_;  // last: its thread stops before the writers go
};

}  // namespace nuvor
