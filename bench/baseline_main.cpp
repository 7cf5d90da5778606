// The least the job needs: nuvor_baseline SOURCE LISTING
//
// Reads the source and writes, for every note letter (A to G) one note
// line and for every rest letter (P, R) one pause line, in the layout of
// the listing, with carriage return and line feed. No parsing and no
// musical state: the note number comes from the letter alone and the
// other fields are fixed. Digits are formatted by hand into one large
// buffer that goes out in few write calls. Whatever nuvor does beyond
// this is the price of the notation.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kInSize = 1 << 20;
constexpr std::size_t kOutSize = 1 << 20;
char in_buffer[kInSize];
char out_buffer[kOutSize];
std::size_t out_len = 0;
int out_fd = -1;
bool failed = false;

void flush() {
  std::size_t done = 0;
  while (done < out_len) {
    const ssize_t n = ::write(out_fd, out_buffer + done, out_len - done);
    if (n <= 0) {
      failed = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  out_len = 0;
}

// "%3d" for 0 to 9999, then a blank.
inline char* field(char* p, int value) {
  char digits[4];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int pad = 3 - n; pad > 0; --pad) *p++ = ' ';
  while (n != 0) *p++ = digits[--n];
  *p++ = ' ';
  return p;
}

// Semitones of C D E F G A B above C, indexed from 'A'.
constexpr int kOffset[7] = {9, 11, 0, 2, 4, 5, 7};
constexpr char kName[7] = {'A', 'B', 'C', 'D', 'E', 'F', 'G'};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    static const char usage[] = "usage: nuvor_baseline SOURCE LISTING\n";
    (void)!::write(2, usage, sizeof usage - 1);
    return 2;
  }
  const int in_fd = ::open(argv[1], O_RDONLY);
  if (in_fd < 0) return 1;
  out_fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out_fd < 0) return 1;
  for (;;) {
    const ssize_t got = ::read(in_fd, in_buffer, kInSize);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const unsigned c = static_cast<unsigned char>(in_buffer[i]) & ~0x20u;  // fold to upper
      const bool note = c >= 'A' && c <= 'G';
      if (!note && c != 'P' && c != 'R') continue;
      if (out_len + 64 > kOutSize) flush();
      char* p = out_buffer + out_len;
      *p++ = ' ';
      if (note) {
        const int index = static_cast<int>(c - 'A');
        p = field(p, 60 + kOffset[index]);
        p = field(p, 24);
        p = field(p, 21);
        p = field(p, 64);
        *p++ = kName[index];
        *p++ = ' ';
        *p++ = '4';
      } else {
        p = field(p, 0);
        p = field(p, 24);
        p = field(p, 0);
        p = field(p, 0);
        std::memcpy(p, "PAUSE", 5);
        p += 5;
      }
      *p++ = '\r';
      *p++ = '\n';
      out_len = static_cast<std::size_t>(p - out_buffer);
    }
  }
  flush();
  ::close(in_fd);
  if (::close(out_fd) != 0) failed = true;
  return failed ? 1 : 0;
}
