// Hands a compile's events to another sink that runs on a thread of its
// own: the compile writes each event down in a few bytes and goes on, while
// the other thread hands them on, in order, to the writers (the MIDI track,
// the bar check), so that their work overlaps with the compile instead of
// adding to it. A short piece never starts the thread: its events are
// handed on when it ends (io/hand_off.hpp). Memory stays fixed.
//
// Until finish() returns, only the other thread may touch the sink handed
// to, and whatever it writes to (its files, its warnings): the compile must
// write nothing to them meanwhile.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include "events/event_records.hpp"
#include "io/hand_off.hpp"

namespace nuvor {

class ThreadedSink final : public event_records::EventRecorder<ThreadedSink> {
 public:
  explicit ThreadedSink(EventSink& to);

  // Waits until every event has been handed on. What the sink threw on the
  // other thread (which then handed on no more events) is thrown again
  // here.
  void finish();

 private:
  friend class event_records::EventRecorder<ThreadedSink>;
  // The ring of records: 768 KiB, some 80 thousand events.
  static constexpr std::size_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kBlockCount = 12;

  void record(char kind, std::int16_t a = 0, std::int16_t b = 0, std::int16_t c = 0,
              std::int16_t d = 0) {
    char* at = hand_off_.claim(event_records::kRecordSize);
    event_records::encode(at, kind, a, b, c, d);
    hand_off_.commit(event_records::kRecordSize);
  }
  void record_text(std::string_view bytes);
  // On the other thread: the events of one block of records.
  void hand_on(const char* records, std::size_t size);

  EventSink& to_;
  std::exception_ptr failure_;  // the other thread's, read after finish
  HandOff hand_off_;
};

}  // namespace nuvor
