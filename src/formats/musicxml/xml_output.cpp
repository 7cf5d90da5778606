#include "formats/musicxml/xml_output.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace nuvor::musicxml {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes`
// (one of a character XML allows), 0 when it is not one, or -1 when it is
// cut short by the end of `bytes`.
int utf8_length(std::string_view bytes) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned lead = b(0);
  int n = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i < n; ++i) {
    if (static_cast<std::size_t>(i) >= bytes.size()) return -1;
    if ((b(static_cast<std::size_t>(i)) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(static_cast<std::size_t>(i)) & 0x3F);
  }
  const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[n] || code > 0x10FFFF) return 0;  // overlong or too large
  if (code >= 0xD800 && code <= 0xDFFF) return 0;    // surrogates
  if (code == 0xFFFE || code == 0xFFFF) return 0;    // not characters
  return n;
}

}  // namespace

void XmlOutput::write(std::string_view text) {
  if (head_ != nullptr) {
    if (held_len_ + text.size() <= held_.size()) {
      std::memcpy(held_.data() + held_len_, text.data(), text.size());
      held_len_ += text.size();
      return;
    }
    release();
  }
  put_out(text);
}

void XmlOutput::write_int(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void XmlOutput::write_hundredths(std::int64_t hundredths) {
  write_int(hundredths / 100);
  const char places[3] = {'.', static_cast<char>('0' + hundredths / 10 % 10),
                          static_cast<char>('0' + hundredths % 10)};
  write(std::string_view(places, 3));
}

std::size_t XmlOutput::write_text(std::string_view bytes, bool more_follows) {
  while (!bytes.empty()) {
    const unsigned char c = static_cast<unsigned char>(bytes[0]);
    std::size_t used = 1;
    switch (c) {
      case '<':
        write("&lt;");
        break;
      case '>':
        write("&gt;");
        break;
      case '&':
        write("&amp;");
        break;
      case '"':
        write("&quot;");
        break;
      default:
        if (c < 0x20 && c != '\t' && c != '\n') {
          write(" ");
        } else if (c < 0x80) {
          write(bytes.substr(0, 1));
        } else {
          const int n = utf8_length(bytes);
          if (n < 0 && more_follows) return bytes.size();
          if (n > 0) {
            used = static_cast<std::size_t>(n);
            write(bytes.substr(0, used));
          } else {
            // Not UTF-8: the byte as a Latin-1 character.
            const char latin1[2] = {static_cast<char>(0xC0 | (c >> 6)),
                                    static_cast<char>(0x80 | (c & 0x3F))};
            write(std::string_view(latin1, 2));
          }
        }
    }
    bytes.remove_prefix(used);
  }
  return 0;
}

void XmlOutput::hold(BarHead& head) {
  release();
  head_ = &head;
  held_len_ = 0;
  ++holds_;
}

void XmlOutput::patch(std::size_t place, std::string_view text) {
  if (head_ == nullptr || place > held_len_ || text.size() > held_len_ - place) return;
  std::memcpy(held_.data() + place, text.data(), text.size());
}

void XmlOutput::release() {
  if (head_ == nullptr) return;
  ++holds_;
  BarHead* head = head_;
  head_ = nullptr;
  head->write_bar_head();
  put_out(std::string_view(held_.data(), held_len_));
  held_len_ = 0;
}

bool XmlOutput::flush() {
  if (out_len_ != 0 && !sink_.write(out_.data(), out_len_)) failed_ = true;
  out_len_ = 0;
  return !failed_;
}

void XmlOutput::put_out(std::string_view text) {
  while (!text.empty()) {
    if (out_len_ == out_.size()) flush();
    const std::size_t n = std::min(text.size(), out_.size() - out_len_);
    std::memcpy(out_.data() + out_len_, text.data(), n);
    out_len_ += n;
    text.remove_prefix(n);
  }
}

}  // namespace nuvor::musicxml
