// The bars of a piece that its outputs hold (--from-bar and --to-bar): the
// same bars of every part, each part's compile passed through a section of
// its own (events/section_sink.hpp), so that every part starts with the
// settings in force where the section begins.
#pragma once

#include <cstdint>
#include <optional>

#include "core/event_sink.hpp"
#include "events/section_sink.hpp"
#include "io/source_place.hpp"

namespace nuvor {

struct PieceSection {
  std::int64_t from_bar = 1;
  std::int64_t to_bar = 0;  // 0: to the end
  bool whole() const { return from_bar <= 1 && to_bar == 0; }
};

// What a part's compile goes into: `sink` itself for the whole piece, else
// the section in front of it.
class PartSection {
 public:
  PartSection(const PieceSection& section, EventSink& sink, EventPlace* place) : sink_(sink) {
    if (!section.whole()) cut_.emplace(sink, section.from_bar, section.to_bar, place);
  }
  EventSink& events() { return cut_ ? static_cast<EventSink&>(*cut_) : sink_; }
  bool reached() const { return !cut_ || cut_->reached(); }
  std::int64_t bars_begun() const { return cut_ ? cut_->bars_begun() : 0; }

 private:
  EventSink& sink_;
  std::optional<SectionSink> cut_;
};

}  // namespace nuvor
