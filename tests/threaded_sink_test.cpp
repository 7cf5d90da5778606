// The threaded sink hands on every event, in order and unchanged, whether
// the piece is short (handed on at the end, on the compile's thread) or
// long enough to start the other thread; what the sink throws there comes
// back on the compile's thread.
#include "events/threaded_sink.hpp"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "core/event_sink.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor {
namespace {

// Every event with every number it carries, one line each.
class EventLog final : public EventSink {
 public:
  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override {
    add("note", note, step, gate, velocity, sharp_names);
  }
  void pause(std::int16_t step, std::int16_t gate) override { add("pause", step, gate); }
  void bar(std::int16_t number, std::int16_t ticks) override { add("bar", number, ticks); }
  void key_signature(std::int16_t count, bool sharps) override { add("key", count, sharps); }
  void time_signature(std::int16_t numerator, std::int16_t denominator) override {
    add("time", numerator, denominator);
  }
  void volume(std::int16_t velocity) override { add("volume", velocity); }
  void tempo(std::int16_t tempo) override { add("tempo", tempo); }
  void quoted_text(std::string_view bytes) override {
    lines.push_back("text " + std::string(bytes));
  }
  void quoted_text_end() override { add("text end"); }
  void tuplet_begin(std::int16_t count, std::int16_t span) override { add("tuplet", count, span); }
  void tuplet_end() override { add("tuplet end"); }

  std::vector<std::string> lines;

 private:
  template <typename... Numbers>
  void add(const char* kind, Numbers... numbers) {
    std::string line = kind;
    ((line += " " + std::to_string(numbers)), ...);
    lines.push_back(line);
  }
};

std::vector<std::string> events_of(const std::string& source, bool threaded) {
  EventLog log;
  NullSink console_sink;
  TextWriter console(console_sink);
  if (threaded) {
    ThreadedSink beside(log);
    compile(source, beside, console, CompileSettings{});
    beside.finish();
  } else {
    compile(source, log, console, CompileSettings{});
  }
  return log.lines;
}

std::string long_piece(const std::string& bar, int bars) {
  std::string source;
  for (int i = 0; i < bars; ++i) source += bar;
  return source;
}

TEST(ThreadedSink, HandsOnEveryEventInOrder) {
  const std::string cases[] = {
      "",
      "T100 TIME 3/4 :#3: V80 C4 D8 E8 | R4 (CEG)2 |",
      "{3 C D E} {5 C D E F G}2 | Q9 C4 C",
      "\"a quoted text\" C D \"and another\" E",
      "T-5 V57360 K200 C4 :#65535: C",
      // Text longer than a record holds, and blocks that end in the middle
      // of a long text.
      "C \"" + std::string(5000, 'w') + "\" D",
      long_piece("C8 \"" + std::string(3000, 't') + "\" D E |", 100),
      // Long enough to start the other thread many times over.
      long_piece("T90 C8 D E {3 F G A} (CEG) R8 > C < |", 20000),
  };
  for (const std::string& source : cases) {
    SCOPED_TRACE(source.substr(0, 60));
    const std::vector<std::string> direct = events_of(source, false);
    EXPECT_EQ(events_of(source, true), direct);
  }
}

// Throws out of memory at its Nth note.
class FailingSink final : public EventListener {
 public:
  explicit FailingSink(long fail_at) : fail_at_(fail_at) {}
  void note(std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool) override {
    if (++notes == fail_at_) throw std::bad_alloc();
  }

  long notes = 0;

 private:
  long fail_at_;
};

TEST(ThreadedSink, WhatTheSinkThrowsComesBackOnFinish) {
  for (const int bars : {10, 20000}) {  // handed on at the end, and on the other thread
    SCOPED_TRACE(bars);
    FailingSink failing(5);
    NullSink console_sink;
    TextWriter console(console_sink);
    ThreadedSink beside(failing);
    compile(long_piece("C D E F |", bars), beside, console, CompileSettings{});
    EXPECT_THROW(beside.finish(), std::bad_alloc);
    EXPECT_EQ(failing.notes, 5);  // nothing more after the failure
  }
}

}  // namespace
}  // namespace nuvor
