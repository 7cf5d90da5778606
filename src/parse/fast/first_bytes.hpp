// The token class of each source byte that starts a token, so that the
// parser picks its next step straight from the byte under the cursor.
#pragma once

#include <array>
#include <cstdint>

#include "parse/fast/lookup.hpp"
#include "scan/scanner.hpp"

namespace nuvor::parse {

struct FirstByte {
  std::int16_t token = 0;  // the token the byte starts
  std::uint8_t token_class = kScanClass;
};

struct FirstBytes {
  std::array<FirstByte, 256> of{};
};

constexpr FirstBytes make_first_bytes() {
  FirstBytes t;
  for (int c = 0; c < 256; ++c) {
    const ByteMeaning& m = kByteMeanings.of[c];
    if (m.kind == ByteMeaning::kToken || m.kind == ByteMeaning::kLetter ||
        m.kind == ByteMeaning::kDigit) {
      t.of[c].token = m.token;
      t.of[c].token_class = kClassOf.of[m.token];
    }
  }
  return t;
}

inline constexpr FirstBytes kFirstBytes = make_first_bytes();

}  // namespace nuvor::parse
