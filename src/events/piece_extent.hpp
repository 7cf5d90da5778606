// What the piano roll must know before it draws: the pitches the piece
// plays and how long it lasts. A first compile into a PieceExtent measures
// them; the roll's size stands at the head of its picture.
//
// For a piece of several parts, each part is measured as the roll draws it
// (a transposed part as it sounds; a drum part's notes as the drums it
// plays, which get rows of their own), and the parts' extents are merged.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

#include "core/event_sink.hpp"

namespace nuvor {

class PieceExtent final : public EventListener {
 public:
  PieceExtent() = default;
  PieceExtent(int transpose, bool drums) : transpose_(transpose), drums_(drums) {}

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t) override { advance(step); }
  void bar(std::int16_t number, std::int16_t) override {
    // The first bar line opens the second bar of the piece, or of a section.
    if (first_bar_ == 0) first_bar_ = number > 2 ? number - 1 : 1;
  }

  // Adds the pitches, drums and length of another part.
  void merge(const PieceExtent& other);

  // Pitched notes, not drums.
  bool has_notes() const { return highest_ >= 0; }
  bool plays_drum(int note) const {
    return note >= 0 && note < 128 && drum_notes_.test(static_cast<std::size_t>(note));
  }
  int lowest() const { return lowest_; }
  // The number of the first bar: 1, or where a section starts.
  int first_bar() const { return first_bar_ == 0 ? 1 : first_bar_; }
  int highest() const { return highest_; }
  // Ticks from the start to the end of the last step or the last sounding note.
  std::int64_t end_ticks() const { return end_ > now_ ? end_ : now_; }

 private:
  void advance(std::int16_t step) {
    if (step > 0) now_ += step;
  }

  std::int64_t now_ = 0;
  std::int64_t end_ = 0;
  int lowest_ = 128;
  int highest_ = -1;
  int transpose_ = 0;
  int first_bar_ = 0;  // 0 until a bar line came
  bool drums_ = false;
  std::bitset<128> drum_notes_;
};

}  // namespace nuvor
