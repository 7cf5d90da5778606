#include "events/bar_check.hpp"

#include <numeric>

namespace nuvor {

namespace {

// The beats with a name, singular and plural, by the time signature's
// denominator.
struct BeatName {
  std::int16_t denominator;
  std::string_view one;
  std::string_view many;
};
constexpr BeatName kBeatNames[] = {
    {1, "whole note", "whole notes"},
    {2, "half", "halves"},
    {4, "quarter", "quarters"},
    {8, "eighth", "eighths"},
    {16, "sixteenth", "sixteenths"},
    {32, "thirty-second", "thirty-seconds"},
    {64, "sixty-fourth", "sixty-fourths"},
};

// "37 1/2": a whole number of ticks and what is left, in lowest terms.
std::string ticks_text(std::int64_t times_denominator, std::int64_t denominator) {
  const std::int64_t whole_part = times_denominator / denominator;
  std::int64_t rest = times_denominator % denominator;
  if (rest == 0) return std::to_string(whole_part);
  if (rest < 0) rest = -rest;
  const std::int64_t common = std::gcd(rest, denominator);
  std::string text = whole_part != 0 ? std::to_string(whole_part) + " " : "";
  return text + std::to_string(rest / common) + "/" + std::to_string(denominator / common);
}

// Whether `beat` counts a length exactly. Lengths come multiplied by the
// signature's denominator d (so that a need of whole * n / d ticks stays
// whole); the beat's ticks, whole / beat, must be whole too.
bool counts_exactly(const BeatName& beat, std::int64_t times_denominator, std::int16_t denominator,
                    std::int16_t whole_ticks) {
  if (whole_ticks % beat.denominator != 0) return false;
  const std::int64_t beat_times_denominator =
      std::int64_t{whole_ticks / beat.denominator} * denominator;
  return beat_times_denominator != 0 && times_denominator % beat_times_denominator == 0;
}

std::string in_beats(const BeatName& beat, std::int64_t times_denominator, std::int16_t denominator,
                     std::int16_t whole_ticks) {
  const std::int64_t count =
      times_denominator / (std::int64_t{whole_ticks / beat.denominator} * denominator);
  return std::to_string(count) + " " + std::string(count == 1 ? beat.one : beat.many);
}

// The unit a bar's report counts in: the signature's beat or a finer
// named note value that counts both lengths exactly; none for ticks.
const BeatName* bar_unit(std::int64_t held_times_den, std::int64_t need_times_den,
                         std::int16_t denominator, std::int16_t whole_ticks) {
  if (whole_ticks <= 0) return nullptr;
  for (const BeatName& beat : kBeatNames) {
    if (beat.denominator < denominator) continue;
    if (counts_exactly(beat, held_times_den, denominator, whole_ticks) &&
        counts_exactly(beat, need_times_den, denominator, whole_ticks)) {
      return &beat;
    }
  }
  return nullptr;
}

}  // namespace

std::string bar_misfit_text(long bar, std::int16_t held_ticks, std::int16_t numerator,
                            std::int16_t denominator, std::int16_t whole_ticks) {
  const std::int64_t held = std::int64_t{held_ticks} * denominator;
  const std::int64_t need = std::int64_t{whole_ticks} * numerator;
  const std::string time = std::to_string(numerator) + "/" + std::to_string(denominator);
  const std::string start = "bar " + std::to_string(bar) + " holds ";
  const BeatName* unit = bar_unit(held, need, denominator, whole_ticks);
  if (unit == nullptr) {
    return start + ticks_text(held, denominator) + " ticks; " + time + " needs " +
           ticks_text(need, denominator) + " ticks";
  }
  // In the signature's own beat the need is its numerator, as a musician
  // counts it; in a finer one it is named.
  const std::string needs = unit->denominator == denominator
                                ? std::to_string(numerator)
                                : in_beats(*unit, need, denominator, whole_ticks);
  return start + in_beats(*unit, held, denominator, whole_ticks) + "; " + time + " needs " + needs;
}

std::string length_in_bar_units(std::int16_t ticks, std::int16_t numerator,
                                std::int16_t denominator, std::int16_t whole_ticks) {
  const std::int64_t length = std::int64_t{ticks} * denominator;
  const std::int64_t need = std::int64_t{whole_ticks} * numerator;
  const BeatName* unit = bar_unit(length, need, denominator, whole_ticks);
  if (unit == nullptr) return ticks_text(length, denominator) + " ticks";
  return in_beats(*unit, length, denominator, whole_ticks);
}

// A bar of TIME n/d holds whole * n / d ticks. The comparison is made as
// ticks * d == whole * n so that a bar that cannot come out even (TIME 3/8
// at 100 ticks per whole note needs 37 1/2) is reported with the exact need.
void BarCheck::bar(std::int16_t number, std::int16_t ticks) {
  const std::int16_t played = played_;
  played_ = 0;
  const bool first_bar = ++bars_closed_ == 1;
  last_was_pickup_ = false;
  if (!have_time_ || denominator_ <= 0 || whole_ <= 0) return;
  const std::int64_t need_times_den = std::int64_t{whole_} * numerator_;
  const std::int64_t held_times_den = std::int64_t{ticks} * denominator_;
  if (held_times_den == need_times_den) return;
  if (first_bar && held_times_den < need_times_den) {
    last_was_pickup_ = true;
    return;
  }
  ++reported_;
  const SourcePlace at = places_ != nullptr ? places_->element : SourcePlace{};
  last_report_ = bar_misfit_text(std::int64_t{number} - 1, ticks, numerator_, denominator_, whole_);
  last_note_.clear();
  if (played != ticks) {
    last_note_ =
        "a sequence counts only one of its lengths toward the bar; the notes of this bar take " +
        length_in_bar_units(played, numerator_, denominator_, whole_);
  }
  report("warning", at, last_report_);
  if (!last_note_.empty()) report("note", at, last_note_);
}

void BarCheck::report(std::string_view kind, SourcePlace at, std::string_view text) {
  report_.write(file_name_);
  if (at.known()) {
    report_.put(':');
    report_.write_int(at.line);
    report_.put(':');
    report_.write_int(at.column);
  }
  report_.write(": ");
  report_.write(kind);
  report_.write(": ");
  report_.write(text);
  report_.put('\n');
}

}  // namespace nuvor
