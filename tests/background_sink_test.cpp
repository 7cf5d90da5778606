// The listing file's writer thread: every byte reaches the file once and
// in order, whatever the sizes of the writes, and a failure to store them
// is reported.
#include "driver/background_sink.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace nuvor::testing {
namespace {

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

TEST(BackgroundFdSink, BytesArriveOnceAndInOrder) {
  // Write sizes from a byte to several buffers' worth, so that pieces
  // straddle the hand-over between the two buffers in every way.
  const std::size_t sizes[] = {0, 1, 7, 4096, 65536, 131071, 131072, 131073, 300000, 1000003};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    std::string expected;
    {
      BackgroundFdSink sink(fd);
      std::size_t written = 0;
      for (std::size_t piece = 1; written < size; piece = piece * 3 + 1) {
        std::string chunk;
        for (std::size_t i = 0; i < piece && written < size; ++i, ++written) {
          chunk += static_cast<char>('a' + written * 7 % 26);
        }
        expected += chunk;
        EXPECT_TRUE(sink.write(chunk.data(), chunk.size()));
      }
      EXPECT_TRUE(sink.finish());
      EXPECT_TRUE(sink.finish());  // a second finish changes nothing
    }
    EXPECT_EQ(read_all(fd), expected);
    std::fclose(file);
  }
}

TEST(BackgroundFdSink, FailedWriteIsReportedByFinish) {
  const int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  for (std::size_t size : {std::size_t{10}, std::size_t{1000000}}) {
    SCOPED_TRACE(size);
    BackgroundFdSink sink(fd);
    const std::string bytes(size, 'x');
    sink.write(bytes.data(), bytes.size());
    EXPECT_FALSE(sink.finish());
    // Once failed, later writes say so at once.
    EXPECT_FALSE(sink.write("y", 1));
  }
  ::close(fd);
}

}  // namespace
}  // namespace nuvor::testing
