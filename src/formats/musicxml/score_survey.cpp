/*
 * Folds the events of a compile into running results, so they are complete only after the last
 * event. The first note event, even a silent one, ends the search for a title.
 */
#include "formats/musicxml/score_survey.hpp"

#include <algorithm>
#include <numeric>

namespace nuvor::musicxml {

bool sounds(int note, std::int16_t gate, std::int16_t velocity) {
  return gate > 0 && velocity > 0 && note >= 0 && note <= 127;
}

void ScoreSurvey::note(std::int16_t note, std::int16_t, std::int16_t gate, std::int16_t velocity,
                       bool) {
  before_first_note_ = false;
  const int sounding = note + transpose_;
  if (!sounds(sounding, gate, velocity)) return;
  lowest_ = std::min(lowest_, sounding);
  highest_ = std::max(highest_, sounding);
  played_.set(static_cast<std::size_t>(sounding));
}

void ScoreSurvey::tuplet_begin(std::int16_t count, std::int16_t span) {
  if (count < 2 || span < count) return;
  const std::int64_t ticks = span * scale_;
  // Three tones over 64 ticks share no factor, so needed is 3; over 96 ticks the gcd is 3 and
  // needed is 1. A later tuplet needing 5 then lifts factor_ from 3 to 15.
  const std::int64_t needed = count / std::gcd<std::int64_t>(count, ticks);
  const std::int64_t factor = std::lcm(factor_, needed);
  if (ticks_per_quarter_ * factor <= kMaxDivisions) factor_ = factor;
}

void ScoreSurvey::quoted_text(std::string_view bytes) {
  if (!before_first_note_ || !first_text_ || !text_fits_) return;
  // Blanks are trimmed only in quoted_text_end, so the raw text may run to 240 bytes, four times
  // the title limit, before it is given up.
  if (text_.size() + bytes.size() > 4 * kMaxTitle) {
    text_fits_ = false;
    return;
  }
  text_.append(bytes);
}

void ScoreSurvey::quoted_text_end() {
  if (!before_first_note_ || !first_text_) return;
  first_text_ = false;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::string_view text = text_;
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text_fits_ && !text.empty() && text.size() <= kMaxTitle &&
      text.find('\n') == std::string_view::npos) {
    title_ = text;
  }
  text_.clear();
}

}  // namespace nuvor::musicxml
