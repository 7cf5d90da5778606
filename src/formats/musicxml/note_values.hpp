// Written note values for exact durations. Durations are counted in
// divisions, `whole` of them to the whole note. A note value of type k
// (0 the whole note, 1 the half, ... 10 the 1024th) lasts whole / 2^k; a
// dot adds half of that, a second dot a quarter.
//
// A duration that no single value shows is written as tied values, the
// largest first, each dotted where the dot fits; one that plain values
// cannot add up to but one value in a simple ratio shows (a triplet
// quarter, a third of a half note) is that value. What is left below the
// smallest value that is a whole number of divisions (a single tick at 192
// ticks a whole note, or anything at 97) becomes one value with the exact
// ratio as a time modification (one tick at 192: a 128th, 3 in the time of
// 2), so that every duration is shown exactly.
#pragma once

#include <cstdint>
#include <string_view>

namespace nuvor::musicxml {

inline constexpr int kLongestType = 0;    // the whole note
inline constexpr int kShortestType = 10;  // the 1024th

struct NoteValue {
  int type = 0;               // 0 whole ... 10 the 1024th
  int dots = 0;               // 0 to 2
  std::int64_t actual = 1;    // time modification: `actual` notes in the time
  std::int64_t normal = 1;    // of `normal`; 1 and 1 for none
  std::int64_t duration = 0;  // divisions the written value lasts
};

// MusicXML's name of the type ("quarter", "16th", ...).
std::string_view type_name(int type);

// The first of the tied values that show `duration` (> 0) divisions, at
// `whole` (> 0) divisions to the whole note. Write it, take its duration
// off, and ask again for the rest.
NoteValue first_value(std::int64_t whole, std::int64_t duration);

// How the tones of a tuplet of `count` tones sharing `span` divisions are
// written: the value and time modification each tone shows. When the
// tones are plain values (three eighths in a dotted quarter) `actual` and
// `normal` are 1; the caller then writes them as plain notes. `count` and
// `span` must be positive.
NoteValue tuplet_value(std::int64_t whole, std::int64_t count, std::int64_t span);

}  // namespace nuvor::musicxml
