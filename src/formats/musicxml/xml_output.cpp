/*
 * Passes text through up to two fixed buffers on its way to a sink. While a head is set, write()
 * appends to the held buffer; otherwise the text goes through put_out() to the output buffer,
 * which flush() empties into the sink. release() joins the two paths by having the head write its
 * start first and sending the held bytes after it. flush() does not let a held bar go, so
 * release() has to come before the last flush.
 */
#include "formats/musicxml/xml_output.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "io/utf8.hpp"

namespace nuvor::musicxml {

// Text that fills the held buffer exactly still fits: with 65,530 bytes held, 6 more stay and 7
// cause a release. The release comes before put_out(), so the head and the earlier bytes precede
// this text.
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
  // The longest 64-bit value takes 20 characters with its sign, so the conversion has room and its
  // error code needs no check.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Expects zero or more, as the remainders of a negative number would not give digits. 7111 gives
// 71, then 1 and 1, so 71.11; 5 gives 0.05.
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
          const int n = utf8_sequence_length(bytes);
          // A negative length is taken as a sequence that may go on in the next piece. At the end
          // of the text it falls through to the Latin-1 case instead, one byte at a time.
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
  // A bar still held goes out first, before its buffer is reused. The new head is kept by address
  // and must live until its release.
  release();
  head_ = &head;
  held_len_ = 0;
  ++holds_;
}

void XmlOutput::patch(std::size_t place, std::string_view text) {
  // Testing the place first keeps the subtraction from wrapping and also turns kNoPlace away. The
  // text replaces bytes one for one and can't lengthen the bar: with 100 bytes held, 4 fit at
  // place 96 and 5 are ignored.
  if (head_ == nullptr || place > held_len_ || text.size() > held_len_ - place) return;
  std::memcpy(held_.data() + place, text.data(), text.size());
}

void XmlOutput::release() {
  if (head_ == nullptr) return;
  ++holds_;
  BarHead* head = head_;
  // Cleared before the head runs, so that what it writes goes to the output and not behind the
  // held bytes.
  head_ = nullptr;
  head->write_bar_head();
  put_out(std::string_view(held_.data(), held_len_));
  held_len_ = 0;
}

bool XmlOutput::flush() {
  if (out_len_ != 0 && !sink_.write(out_.data(), out_len_)) failed_ = true;
  // Emptied even after a failure, since put_out() would otherwise find no room and loop for ever.
  // The failure itself is remembered and reported by later calls too.
  out_len_ = 0;
  return !failed_;
}

void XmlOutput::put_out(std::string_view text) {
  while (!text.empty()) {
    if (out_len_ == out_.size()) flush();
    // Text larger than the room left goes over in pieces: 150,000 bytes into an empty buffer cause
    // two flushes and leave 18,928 waiting.
    const std::size_t n = std::min(text.size(), out_.size() - out_len_);
    std::memcpy(out_.data() + out_len_, text.data(), n);
    out_len_ += n;
    text.remove_prefix(n);
  }
}

}  // namespace nuvor::musicxml
