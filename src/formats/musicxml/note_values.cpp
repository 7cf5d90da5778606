#include "formats/musicxml/note_values.hpp"

#include <array>
#include <numeric>

namespace nuvor::musicxml {

namespace {

constexpr std::array<std::string_view, kShortestType + 1> kTypeNames = {
    "whole", "half",  "quarter", "eighth", "16th",  "32nd",
    "64th",  "128th", "256th",   "512th",  "1024th"};

// The largest numbers of a time modification that a length outside a
// tuplet may show as one value (up to 9 in the time of 8).
constexpr std::int64_t kSimpleRatio = 9;

// Whether type k lasts a whole number of divisions.
bool whole_divisions(std::int64_t whole, int type) {
  return whole % (std::int64_t{1} << type) == 0;
}

// The value of `type` with as many dots (up to two) as keep it within
// `limit` divisions and a whole number of divisions.
NoteValue dotted(std::int64_t whole, int type, std::int64_t limit) {
  NoteValue value;
  value.type = type;
  value.duration = whole >> type;
  for (int dot = 1; dot <= 2 && type + dot <= kShortestType; ++dot) {
    if (!whole_divisions(whole, type + dot)) break;
    const std::int64_t longer = value.duration + (whole >> (type + dot));
    if (longer > limit) break;
    value.duration = longer;
    value.dots = dot;
  }
  return value;
}

// The shortest type that still lasts `duration` or longer (the shortest
// type of all when even that is longer), with the ratio that makes it last
// exactly `duration`: type k lasts whole / 2^k, so `actual` : `normal` is
// whole : 2^k × duration.
NoteValue scaled(std::int64_t whole, std::int64_t duration) {
  int type = kLongestType;
  while (type < kShortestType && whole >= (std::int64_t{1} << (type + 1)) * duration) ++type;
  NoteValue value;
  value.type = type;
  value.duration = duration;
  const std::int64_t normal = (std::int64_t{1} << type) * duration;
  const std::int64_t common = std::gcd(whole, normal);
  value.actual = whole / common;
  value.normal = normal / common;
  return value;
}

// The (dotted) type that lasts exactly `span` / `parts` divisions, or a
// type of -1 when none does. Type k with d dots lasts whole × f / (4 × 2^k)
// with f = 4, 6 or 7.
NoteValue exact_value(std::int64_t whole, std::int64_t parts, std::int64_t span) {
  constexpr std::array<std::int64_t, 3> kDotFactors = {4, 6, 7};
  for (int type = kLongestType; type <= kShortestType; ++type) {
    for (int dots = 0; dots < 3; ++dots) {
      if (span * 4 * (std::int64_t{1} << type) == parts * whole * kDotFactors[dots]) {
        NoteValue value;
        value.type = type;
        value.dots = dots;
        value.duration = span / parts;
        return value;
      }
    }
  }
  NoteValue none;
  none.type = -1;
  return none;
}

}  // namespace

std::string_view type_name(int type) {
  return kTypeNames[static_cast<std::size_t>(type)];
}

NoteValue first_value(std::int64_t whole, std::int64_t duration) {
  if (duration >= whole) return dotted(whole, kLongestType, duration);
  // A length that plain values cannot add up to, but that one value in a
  // simple ratio shows (a triplet quarter), is that one value.
  int shortest = kLongestType;
  while (shortest < kShortestType && whole_divisions(whole, shortest + 1)) ++shortest;
  if (duration % (whole >> shortest) != 0) {
    const NoteValue single = scaled(whole, duration);
    if (single.actual <= kSimpleRatio && single.normal <= kSimpleRatio) return single;
  }
  for (int type = kLongestType + 1; type <= kShortestType; ++type) {
    if (!whole_divisions(whole, type)) break;
    if ((whole >> type) <= duration) return dotted(whole, type, duration);
  }
  return scaled(whole, duration);
}

NoteValue tuplet_value(std::int64_t whole, std::int64_t count, std::int64_t span) {
  // Tones that are plain values need no tuplet.
  if (span % count == 0) {
    const NoteValue plain = exact_value(whole, count, span);
    if (plain.type >= 0) return plain;
  }
  // The usual grouping: count tones in the time of the largest power of two
  // below count (3 in 2, 5 and 7 in 4), when that gives a (dotted) value.
  std::int64_t normal = 1;
  while (normal * 2 < count) normal *= 2;
  NoteValue value = exact_value(whole, normal, span);
  if (value.type >= 0 && normal != count) {
    // Not reduced: six in the time of four reads 6, not 3.
    value.actual = count;
    value.normal = normal;
    value.duration = span / count;
    return value;
  }
  // Otherwise the shortest type at least as long as one tone, in the ratio
  // that makes the tones fill the span (two tones in a third of a whole
  // note: quarters, 3 in the time of 2).
  value = scaled(whole * count, span);
  value.duration = span / count;
  return value;
}

}  // namespace nuvor::musicxml
