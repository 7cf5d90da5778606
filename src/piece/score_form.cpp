/*
 * Finds the stretches of a part's unrolled form that repeat signs can express, and lays the form
 * out again with chosen stretches written once. find_repeats scans from left to right and steps
 * over the whole span of a repeat it finds, so its results are in order and don't overlap.
 * written_turns and played_from take that list with one flag per repeat: one gives the turns to
 * write with their signs, the other maps played turns back to written ones. Both need the same
 * flags, or the map points at turns that aren't written.
 */
#include "piece/score_form.hpp"

#include <optional>

namespace nuvor {

namespace {

// Signs and ending numbers are left out, since a repeat's second pass carries a :| that its first
// pass lacks.
bool same_music(const FormTurn& a, const FormTurn& b) {
  return a.section == b.section && a.path == b.path && a.from == b.from && a.to == b.to;
}

bool plain(const FormTurn& turn) {
  return turn.ending == 0 && !turn.repeat_start && !turn.repeat_end;
}

// Whether the `count` turns from `a` play what the turns from `b` play.
bool same_run(const std::vector<FormTurn>& form, std::size_t a, std::size_t b, std::size_t count) {
  // A run cut short by the form's end doesn't match. Endings are checked only in the turns from
  // `b`, as the callers have already scanned those from `a`.
  if (b + count > form.size()) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (!same_music(form[a + k], form[b + k]) || form[b + k].ending != 0) return false;
  }
  return true;
}

// `|: body :|`: the body twice, the second time ending at the turn that
// carries the :|.
std::optional<FormRepeat> plain_repeat(const std::vector<FormTurn>& form, std::size_t first) {
  std::size_t last = first;
  while (last < form.size() && !form[last].repeat_end) {
    if (form[last].ending != 0) return std::nullopt;
    ++last;
  }
  // A B A B with the :| on the last B has a span of 4 and a body of 2. An odd span, as in A A A
  // :|, can't be split into two equal passes.
  const std::size_t span = last - first + 1;
  if (last == form.size() || span % 2 != 0) return std::nullopt;
  FormRepeat repeat;
  repeat.first = first;
  repeat.body = span / 2;
  if (!same_run(form, first, first + repeat.body, repeat.body)) return std::nullopt;
  return repeat;
}

// `|: body [1 X :| [2 Y ...`: the body before each ending, every ending but
// the last closed by its :|.
std::optional<FormRepeat> repeat_with_endings(const std::vector<FormTurn>& form,
                                              std::size_t first) {
  FormRepeat repeat;
  repeat.first = first;
  std::size_t at = first;
  while (at < form.size() && form[at].ending == 0) ++at;
  repeat.body = at - first;
  if (repeat.body == 0) return std::nullopt;
  for (int number = 1;; ++number) {
    const std::size_t start = at;
    while (at < form.size() && form[at].ending == number) {
      ++at;
      if (form[at - 1].repeat_end) break;
    }
    // Endings must be numbered 1, 2, 3 without a gap; a missing number gives up the whole repeat.
    if (at == start) return std::nullopt;
    repeat.endings.push_back(at - start);
    // An ending without a :| is the last. In A X A Y, X has its :|, so A must come again after it;
    // Y has none, which gives a body of 1 and endings of 1 and 1.
    if (!form[at - 1].repeat_end) return repeat;
    if (!same_run(form, first, at, repeat.body)) return std::nullopt;
    at += repeat.body;
  }
}

std::optional<FormRepeat> repeat_at(const std::vector<FormTurn>& form, std::size_t i) {
  if (form[i].repeat_start) {
    std::size_t k = i;
    while (k < form.size() && form[k].ending == 0 && !form[k].repeat_end) ++k;
    // Whichever comes first, an ending or a :|, decides the kind of repeat.
    if (k < form.size() && form[k].ending != 0) return repeat_with_endings(form, i);
    return plain_repeat(form, i);
  }
  // A section played twice in a row, no sign around it.
  if (i + 1 < form.size() && plain(form[i]) && plain(form[i + 1]) &&
      same_music(form[i], form[i + 1])) {
    // Of A A A the first two make the repeat, and the scan goes on at the third.
    FormRepeat repeat;
    repeat.first = i;
    repeat.body = 1;
    return repeat;
  }
  return std::nullopt;
}

}  // namespace

std::size_t FormRepeat::span() const {
  if (endings.empty()) return 2 * body;
  std::size_t total = 0;
  for (const std::size_t ending : endings) total += body + ending;
  return total;
}

// In A X A Y, offset 2 lies in the second pass's body and gives `first`, while offset 3 is Y,
// written where it stands, and gives first + 3. A plain A B A B takes offset 3 back to first + 1.
std::size_t FormRepeat::written_copy(std::size_t offset) const {
  if (endings.empty()) return first + offset % body;
  std::size_t pass_start = 0;
  for (const std::size_t ending : endings) {
    if (offset < pass_start + body) return first + (offset - pass_start);
    pass_start += body + ending;
    if (offset < pass_start) return first + offset;
  }
  return first + offset;
}

std::vector<FormRepeat> find_repeats(const std::vector<FormTurn>& form) {
  std::vector<FormRepeat> repeats;
  for (std::size_t i = 0; i < form.size();) {
    if (std::optional<FormRepeat> repeat = repeat_at(form, i)) {
      i += repeat->span();
      repeats.push_back(std::move(*repeat));
    } else {
      ++i;
    }
  }
  return repeats;
}

namespace {

void write_repeat(const FormRepeat& repeat, std::vector<WrittenTurn>& out) {
  const std::size_t passes = repeat.endings.empty() ? 2 : repeat.endings.size();
  const int times = passes > 2 ? static_cast<int>(passes) : 0;
  for (std::size_t k = 0; k < repeat.body; ++k) out.push_back({repeat.first + k});
  out[out.size() - repeat.body].forward_repeat = true;
  if (repeat.endings.empty()) {
    out.back().backward_repeat = true;
    return;
  }
  std::size_t at = repeat.first + repeat.body;
  for (std::size_t e = 0; e < repeat.endings.size(); ++e) {
    const int number = static_cast<int>(e) + 1;
    for (std::size_t k = 0; k < repeat.endings[e]; ++k) out.push_back({at + k});
    out[out.size() - repeat.endings[e]].ending = number;
    WrittenTurn& last = out.back();
    last.ending_closed = number;
    const bool goes_back = e + 1 < repeat.endings.size();
    last.close = goes_back ? EndingClose::kStop : EndingClose::kDiscontinue;
    last.backward_repeat = goes_back;
    if (goes_back) last.times = times;
    // Steps over the next pass's body, already written: in A X A Y from X at 1 to Y at 3.
    at += repeat.endings[e] + repeat.body;
  }
}

}  // namespace

std::vector<WrittenTurn> written_turns(std::size_t turns, const std::vector<FormRepeat>& repeats,
                                       const std::vector<bool>& written) {
  std::vector<WrittenTurn> out;
  std::size_t next = 0;
  for (std::size_t t = 0; t < turns;) {
    while (next < repeats.size() && repeats[next].first < t) ++next;
    // A repeat whose flag is off goes out turn by turn below, and `next` leaves it behind once `t`
    // has passed its start. This needs the repeats in rising order of `first`.
    if (next < repeats.size() && repeats[next].first == t && written[next]) {
      write_repeat(repeats[next], out);
      t += repeats[next].span();
    } else {
      out.push_back({t});
      ++t;
    }
  }
  return out;
}

std::vector<std::size_t> played_from(std::size_t turns, const std::vector<FormRepeat>& repeats,
                                     const std::vector<bool>& written) {
  std::vector<std::size_t> from(turns);
  for (std::size_t t = 0; t < turns; ++t) from[t] = t;
  for (std::size_t r = 0; r < repeats.size(); ++r) {
    if (!written[r]) continue;
    // A X A Y from turn 0 becomes 0 1 0 3.
    for (std::size_t offset = 0; offset < repeats[r].span(); ++offset) {
      from[repeats[r].first + offset] = repeats[r].written_copy(offset);
    }
  }
  return from;
}

}  // namespace nuvor
