/*
 * Cuts a byte stream into message bodies and writes bodies out with their header. The bytes
 * between start_ and end_ are read but not yet used; lines and bodies both take from there and
 * refill only once it is empty, so a body that arrived together with its header is not lost. A
 * call of next reads up to a blank line, then takes or skips the body announced there.
 */
#include "lsp/message_framing.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace nuvor::lsp {

namespace {

constexpr std::string_view kLengthField = "content-length:";

// The value of a Content-Length field in `line`, if the line has one:
// kBadNumber when it is not a plain number or does not fit.
constexpr std::size_t kBadNumber = static_cast<std::size_t>(-1);
std::optional<std::size_t> content_length(std::string_view line) {
  std::size_t at = std::string_view::npos;
  for (std::size_t i = 0; i + kLengthField.size() <= line.size(); ++i) {
    std::size_t k = 0;
    while (k < kLengthField.size() &&
           std::tolower(static_cast<unsigned char>(line[i + k])) == kLengthField[k])
      ++k;
    if (k == kLengthField.size()) {
      at = i + k;
      break;
    }
  }
  if (at == std::string_view::npos) return std::nullopt;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  std::size_t end = line.size();
  while (end > at && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  // Fifteen digits at most: with a 64-bit size_t the multiplication below can't overflow, and no
  // real length can equal kBadNumber.
  if (at == end || end - at > 15) return kBadNumber;
  std::size_t value = 0;
  for (std::size_t i = at; i < end; ++i) {
    if (line[i] < '0' || line[i] > '9') return kBadNumber;
    value = value * 10 + static_cast<std::size_t>(line[i] - '0');
  }
  return value;
}

}  // namespace

bool MessageReader::fill() {
  start_ = 0;
  end_ = in_.read(buffer_, sizeof buffer_);
  return end_ > 0;
}

bool MessageReader::read_line() {
  line_.clear();
  for (;;) {
    // A last line without a line break still counts; the call after it reports the end.
    if (start_ == end_ && !fill()) return !line_.empty();
    const char* from = buffer_ + start_;
    const void* found = std::memchr(from, '\n', end_ - start_);
    const std::size_t take = found != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(found) - from)
                                 : end_ - start_;
    // Of an overlong line only its first part is kept: nothing else in it
    // can matter to the frame.
    line_.append(from,
                 std::min(take, kLongestHeaderLine - std::min(kLongestHeaderLine, line_.size())));
    // The whole piece is used up even when only part of it was kept, so the rest of an overlong
    // line isn't taken for a new one.
    start_ += take;
    if (found != nullptr) {
      ++start_;
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      return true;
    }
  }
}

bool MessageReader::read_body(std::size_t size, std::string* body) {
  if (body != nullptr) body->clear();
  while (size > 0) {
    if (start_ == end_ && !fill()) return false;
    const std::size_t take = std::min(size, end_ - start_);
    if (body != nullptr) body->append(buffer_ + start_, take);
    start_ += take;
    size -= take;
  }
  return true;
}

FrameStatus MessageReader::next(std::string& body) {
  std::optional<std::size_t> length;
  bool any_line = false;
  for (;;) {
    if (!read_line()) return FrameStatus::kEnd;
    if (line_.empty()) {
      if (any_line) break;
      continue;  // blank lines between frames
    }
    any_line = true;
    // The last length field of a header wins, even if it is a bad number after a good one.
    if (const auto found = content_length(line_)) length = found;
  }
  if (!length || *length == kBadNumber) return FrameStatus::kNoLength;
  if (*length > largest_) {
    return read_body(*length, nullptr) ? FrameStatus::kTooLarge : FrameStatus::kEnd;
  }
  // Room is reserved only after the limit check, so a header can't ask for more than largest_
  // bytes.
  body.reserve(*length);
  return read_body(*length, &body) ? FrameStatus::kMessage : FrameStatus::kEnd;
}

bool write_message(ByteSink& out, std::string_view body) {
  const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return out.write(header.data(), header.size()) && out.write(body.data(), body.size());
}

}  // namespace nuvor::lsp
