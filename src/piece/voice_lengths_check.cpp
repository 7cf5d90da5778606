/*
 * Plays the voices of each part that has further voices into a counter that adds up their steps,
 * then compares the tick totals. The voices come from voices_of, the part itself first, and run
 * through play_part with a compile whose reports are thrown away. A part whose voices differ adds
 * one message to the errors, while a voice that cannot be read ends the whole check.
 */
#include "piece/voice_lengths_check.hpp"

#include <memory>

#include "compile/compile.hpp"
#include "piece/part_play.hpp"
#include "piece/voice_merge.hpp"

namespace nuvor {

namespace {

// A voice's length in bars of the time signature in force as it plays
// (4/4 until it gives one), what is left over in beats of the last.
class LengthCounter final : public EventListener {
 public:
  explicit LengthCounter(std::int16_t whole_ticks) : whole_(whole_ticks) {}

  // With 192 ticks to the whole note, a 3/4 bar is 144 ticks: 400 open ticks give 2 bars and 112
  // ticks, with a beat of 48. A bar that rounds down to 0 ticks would divide by zero, so then all
  // open ticks stay as the remainder.
  VoiceLength length() const {
    const std::int64_t bar = bar_ticks();
    return {ticks_, bars_ + (bar > 0 ? open_ / bar : 0), bar > 0 ? open_ % bar : open_,
            whole_ / denominator_};
  }

  void note(std::int16_t, std::int16_t step, std::int16_t, std::int16_t, bool) override {
    ticks_ += step;
    open_ += step;
  }
  void pause(std::int16_t step, std::int16_t) override {
    ticks_ += step;
    open_ += step;
  }
  // Bars so far are closed at the old bar length before the new signature is stored; the remainder
  // stays open and counts towards the next bar. At 192 ticks, 240 ticks of 4/4 leave 1 bar and 48
  // ticks, and 96 more complete a 3/4 bar.
  void time_signature(std::int16_t numerator, std::int16_t denominator) override {
    if (numerator <= 0 || denominator <= 0) return;
    const VoiceLength so_far = length();
    bars_ = so_far.bars;
    open_ = so_far.after_bars;
    numerator_ = numerator;
    denominator_ = denominator;
  }

 private:
  std::int64_t bar_ticks() const { return whole_ * numerator_ / denominator_; }

  std::int64_t whole_;
  std::int64_t ticks_ = 0;
  long bars_ = 0;
  std::int64_t open_ = 0;  // ticks since the last whole bar counted
  std::int64_t numerator_ = 4;
  std::int64_t denominator_ = 4;
};

std::string counted(std::int64_t n, std::string_view one) {
  return std::to_string(n) + " " + std::string(one) + (n == 1 ? "" : "s");
}

}  // namespace

std::string length_words(const VoiceLength& length) {
  std::string words = counted(length.bars, "bar");
  if (length.after_bars == 0) return words;
  if (length.beat > 0 && length.after_bars % length.beat == 0) {
    return words + " and " + counted(length.after_bars / length.beat, "beat");
  }
  return words + " and " + counted(length.after_bars, "tick");
}

void check_voice_lengths(const Piece& piece, std::string_view file_name, std::int16_t whole_ticks,
                         PartSources& sources, std::vector<std::string>& errors) {
  NullSink nothing;
  auto quiet = std::make_unique<TextWriter>(nothing);  // the compile's reports come with the MIDI
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  const CompileTurn compile_turn = [&](ByteSource& source, const FormTurn*, EventSink& sink) {
    return compile(source, sink, *quiet, settings);
  };
  for (const PiecePart& part : piece.parts) {
    if (part.voices.empty()) continue;
    std::vector<VoiceLength> lengths;
    for (const PiecePart* voice : voices_of(part)) {
      LengthCounter counter(whole_ticks);
      const PartPlayed played = play_part(*voice, sources, counter, nullptr, compile_turn);
      // The first unreadable voice ends the check, so later parts go unchecked; a failed source
      // within the form is named before the voice's own.
      if (!played.readable) {
        errors.push_back("can't read " +
                         (played.failed != nullptr ? played.failed->source : voice->source));
        return;
      }
      lengths.push_back(counter.length());
    }
    bool differ = false;
    for (const VoiceLength& length : lengths) differ = differ || length.ticks != lengths[0].ticks;
    if (!differ) continue;
    std::string message = std::string(file_name) + ":" + std::to_string(part.line) +
                          ": the voices of part \"" + part.name + "\" differ in length:";
    // Bars of other lengths may read alike: then the ticks tell them apart.
    bool alike = false;
    for (const VoiceLength& one : lengths) {
      for (const VoiceLength& other : lengths) {
        alike = alike || (one.ticks != other.ticks && length_words(one) == length_words(other));
      }
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      message += (i == 0 ? " voice " : ", voice ") + std::to_string(i + 1) + " holds " +
                 length_words(lengths[i]);
      // At 192 ticks, four bars of 4/4 (768 ticks) and four of 3/4 (576) both read "4 bars".
      if (alike) message += " (" + counted(lengths[i].ticks, "tick") + ")";
    }
    errors.push_back(std::move(message));
  }
}

}  // namespace nuvor
