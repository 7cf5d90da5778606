/*
 * Formats a playing time and a file size as short text for people to read.
 */
#include "events/piece_summary.hpp"

#include <cmath>
#include <cstdio>

namespace nuvor {

std::string playing_time_text(double seconds) {
  // Rounded before it is split, so 59.6 seconds give 1:00 and not 0:60; a negative time counts as
  // 0.
  const auto total = static_cast<long long>(std::llround(seconds < 0 ? 0 : seconds));
  char text[48];
  if (total >= 3600) {
    // 3727 seconds: 1 hour, 3727 / 60 % 60 = 2 minutes and 7 seconds, so 1:02:07.
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  }
  return text;
}

std::string file_size_text(std::uint64_t bytes) {
  char text[48];
  if (bytes < 1000) {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1000 * 1000) {
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
  } else if (bytes < 1000ull * 1000 * 1000) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  }
  return text;
}

}  // namespace nuvor
