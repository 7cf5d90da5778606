/*
 * Feeds a compile's events through a JSON writer into a text writer on the output file; finish()
 * must follow the last event, since it flushes the remaining text and only then asks whether
 * writing failed.
 */
#include "formats/json/events_file_writer.hpp"

#include "formats/json/json_events_writer.hpp"

namespace nuvor {

namespace {

// The events with their places, one JSON object a line.
class EventsFileWriter final : public FormatWriter {
 public:
  EventsFileWriter(ByteSink& file, std::int16_t whole_ticks, const EventPlace& place)
      : text_(file), events_(text_, whole_ticks, place) {}
  EventSink& events() override { return events_; }
  std::string finish() override {
    text_.flush();
    return text_.failed() ? "can't write" : std::string();
  }

 private:
  // Declared before events_, which is constructed with a reference to it.
  TextWriter text_;
  JsonEventsWriter events_;
};

}  // namespace

bool looks_like_our_events(std::string_view head) {
  return head.starts_with(kJsonEventsMark);
}

std::unique_ptr<FormatWriter> make_events_file_writer(WriterSetup& setup) {
  return std::make_unique<EventsFileWriter>(setup.file, setup.whole_ticks, *setup.source.places);
}

}  // namespace nuvor
