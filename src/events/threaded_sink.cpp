#include "events/threaded_sink.hpp"

#include <cstring>
#include <exception>

namespace nuvor {

using namespace event_records;

ThreadedSink::ThreadedSink(EventSink& to)
    : to_(to), hand_off_(kBlockSize, kBlockCount, [this](const char* records, std::size_t size) {
        hand_on(records, size);
      }) {}

void ThreadedSink::record_text(std::string_view bytes) {
  // The record and its bytes in one block, so that a block always ends
  // between records.
  const std::size_t size = kRecordSize + bytes.size();
  char* at = hand_off_.claim(size);
  encode(at, kText, static_cast<std::int16_t>(bytes.size()), 0, 0, 0);
  std::memcpy(at + kRecordSize, bytes.data(), bytes.size());
  hand_off_.commit(size);
}

void ThreadedSink::hand_on(const char* records, std::size_t size) {
  if (failure_) return;
  try {
    for (const char* at = records; at < records + size;) {
      const std::size_t text = text_size(at);
      event_records::hand_on(at, at + kRecordSize, to_);
      at += kRecordSize + text;
    }
  } catch (...) {
    // An exception may not leave the thread (out of memory, mostly); the
    // compile's thread throws it again once it has waited for this one.
    failure_ = std::current_exception();
  }
}

void ThreadedSink::finish() {
  hand_off_.finish();
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace nuvor
