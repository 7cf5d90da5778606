#include "events/section_sink.hpp"

namespace nuvor {

void SectionSink::keep(Kept& kept, std::int16_t a, std::int16_t b) {
  kept = {true, a, b, place_ != nullptr ? *place_ : EventPlace{}};
}

bool SectionSink::replay(const Kept& kept) {
  if (!kept.set) return false;
  if (place_ != nullptr) *place_ = kept.at;
  return true;
}

void SectionSink::bar(std::int16_t number, std::int16_t ticks) {
  if (ended_) return;
  // Counted here rather than read from the line, which wraps in 16 bits.
  ++bar_;
  static_cast<void>(number);
  if (!inside_ && bar_ == from_) {
    // The section begins with the settings in force. The bar line itself
    // closes the bar before the section and stays out.
    reached_ = true;
    inside_ = true;
    if (replay(tempo_)) out_.tempo(tempo_.a);
    if (replay(key_)) out_.key_signature(key_.a, key_.b != 0);
    if (replay(time_)) out_.time_signature(time_.a, time_.b);
    if (replay(volume_)) out_.volume(volume_.a);
    return;
  }
  if (inside_) out_.bar(number, ticks);
  if (to_ > 0 && bar_ > to_) {
    inside_ = false;
    ended_ = true;
  }
}

void SectionSink::key_signature(std::int16_t count, bool sharps) {
  if (inside_) {
    out_.key_signature(count, sharps);
  } else if (!ended_) {
    keep(key_, count, sharps ? 1 : 0);
  }
}

void SectionSink::time_signature(std::int16_t numerator, std::int16_t denominator) {
  if (inside_) {
    out_.time_signature(numerator, denominator);
  } else if (!ended_) {
    keep(time_, numerator, denominator);
  }
}

void SectionSink::volume(std::int16_t velocity) {
  if (inside_) {
    out_.volume(velocity);
  } else if (!ended_) {
    keep(volume_, velocity, 0);
  }
}

void SectionSink::tempo(std::int16_t tempo) {
  if (inside_) {
    out_.tempo(tempo);
  } else if (!ended_) {
    keep(tempo_, tempo, 0);
  }
}

}  // namespace nuvor
