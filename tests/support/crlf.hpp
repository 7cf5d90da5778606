// Expected text is written with plain line feeds; the files hold CR LF.
#pragma once

#include <string>
#include <string_view>

namespace nuvor::testing {

inline std::string crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace nuvor::testing
