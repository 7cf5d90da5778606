/*
 * Writes each event to the temporary file as a record, then its place if places are kept, then any
 * quoted text, and reads them back in that order. A replay in turns holds its next event in the
 * members, where one that was refused waits for the next turn. replay() runs through the events in
 * one go with buffers of its own.
 */
#include "events/event_spool.hpp"

namespace nuvor {

using namespace event_records;

namespace {

// When places are kept, the event's place follows its record (and a text
// record's bytes): the element's line and column, then the length's, four
// bytes each.
constexpr std::size_t kPlaceSize = 4 * sizeof(std::uint32_t);

}  // namespace

void EventSpool::record(char kind, std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d) {
  char bytes[kRecordSize];
  encode(bytes, kind, a, b, c, d);
  file_.append(bytes, sizeof bytes);
  if (places_ == nullptr) return;
  const std::uint32_t place[4] = {places_->element.line, places_->element.column,
                                  places_->length.line, places_->length.column};
  file_.append(reinterpret_cast<const char*>(place), sizeof place);
}

void EventSpool::record_text(std::string_view bytes) {
  // The recorder cuts text into pieces of at most 1024 bytes, so the size fits 16 bits and the
  // piece fits the reader's buffer.
  record(kText, static_cast<std::int16_t>(bytes.size()));
  file_.append(bytes.data(), bytes.size());
}

// Reads exactly `size` bytes, across the spool's pieces.
bool EventSpool::take(char* into, std::size_t size) {
  // One read may bring less than asked for, so it goes on until all bytes are in; a size of 0
  // succeeds without reading, as for records without text.
  while (size != 0) {
    const std::size_t n = file_.read(into, size);
    if (n == 0) return false;
    into += n;
    size -= n;
  }
  return true;
}

bool EventSpool::take_next() {
  // Reading starts only once, so that a later turn goes on where the last one stopped.
  if (!reading_) {
    reading_ = true;
    if (!file_.start_reading()) {
      broken_ = true;
      return false;
    }
  }
  if (broken_ || !take(record_, sizeof record_)) return false;
  if (places_ != nullptr) {
    std::uint32_t place[4];
    if (!take(reinterpret_cast<char*>(place), kPlaceSize)) {
      broken_ = true;
      return false;
    }
    place_ = {{place[0], place[1]}, {place[2], place[3]}};
  }
  if (!take(text_, text_size(record_))) {
    broken_ = true;
    return false;
  }
  held_ = true;
  return true;
}

void EventSpool::hand_on_held(EventSink& sink, EventPlace* places) {
  held_ = false;
  // Set before the event goes out, so that a sink looking there finds this event's place.
  if (places_ != nullptr && places != nullptr) *places = place_;
  hand_on(record_, text_, sink);
}

bool EventSpool::replay(EventSink& sink, EventPlace* places) {
  if (!file_.start_reading()) return false;
  char record[kRecordSize];
  char text[kMostText];
  while (take(record, sizeof record)) {
    if (places_ != nullptr) {
      std::uint32_t place[4];
      if (!take(reinterpret_cast<char*>(place), kPlaceSize)) return false;
      if (places != nullptr) *places = {{place[0], place[1]}, {place[2], place[3]}};
    }
    if (!take(text, text_size(record))) return false;
    hand_on(record, text, sink);
  }
  return !file_.failed();
}

}  // namespace nuvor
