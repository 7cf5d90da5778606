/*
 * The buffer is emptied even when the write fails, so reserve still gains room.
 */
#include "io/text_writer.hpp"

namespace nuvor {

void TextWriter::flush() {
  if (len_ == 0) return;
  if (!sink_.write(buffer_, len_)) failed_ = true;
  len_ = 0;
}

}  // namespace nuvor
