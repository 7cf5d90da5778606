// The base protocol's framing: each message is a header of "Name: value"
// lines, an empty line, then exactly Content-Length bytes of JSON. The reader
// never stops on a bad frame: a header without a usable Content-Length, or a
// body beyond the limit (skipped unread), is reported and reading goes on
// with the next header. Header lines are looked at only for
// "Content-Length:", wherever it stands in the line, so that a frame whose
// length was wrong is found again at the next header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/byte_io.hpp"

namespace nuvor::lsp {

enum class FrameStatus {
  kMessage,   // `body` holds one message
  kEnd,       // the input ended (inside a frame or between frames)
  kNoLength,  // a header without a Content-Length, or with one that is not a number
  kTooLarge,  // a Content-Length over the limit; the body was skipped
};

class MessageReader {
 public:
  MessageReader(ByteSource& in, std::size_t largest_body) : in_(in), largest_(largest_body) {}

  FrameStatus next(std::string& body);

 private:
  // One header line without its line break into `line_`; false at the end.
  bool read_line();
  // Fills the buffer; false at the end of the input.
  bool fill();
  bool read_body(std::size_t size, std::string* body);

  static constexpr std::size_t kLongestHeaderLine = 4096;

  ByteSource& in_;
  std::size_t largest_;
  std::string line_;
  char buffer_[65536];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// Writes one message with its header.
bool write_message(ByteSink& out, std::string_view body);

}  // namespace nuvor::lsp
