#include "driver/text_reader.hpp"

namespace nuvor {

bool TextReader::refill() {
  if (ended_) return false;
  len_ = source_.read(buffer_, kBufferSize);
  pos_ = 0;
  if (len_ == 0) ended_ = true;
  return len_ != 0;
}

}  // namespace nuvor
