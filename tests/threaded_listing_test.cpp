// The listing written on its own thread: the same bytes as the listing
// written in place, whatever the events and however many, and a file that
// cannot take them is reported.
#include "formats/listing/threaded_listing.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/listing/listing_writer.hpp"
#include "io/byte_io.hpp"
#include "io/hand_off.hpp"
#include "io/side_thread.hpp"
#include "io/text_writer.hpp"

namespace nuvor::testing {
namespace {

// Plays `count` events of every kind, with numbers of every width and sign,
// and a quoted text now and then, some longer than a block.
void play(EventSink& sink, int count) {
  for (int i = 0; i < count; ++i) {
    const auto n = static_cast<std::int16_t>(i * 7919);  // wraps through the whole range
    switch (i % 11) {
      case 0:
      case 1:
      case 2:
        sink.note(static_cast<std::int16_t>(i % 300), n, static_cast<std::int16_t>(i % 1200),
                  static_cast<std::int16_t>(i % 128), i % 2 == 0);
        break;
      case 3:
        sink.pause(n, static_cast<std::int16_t>(-i));
        break;
      case 4:
        sink.bar(static_cast<std::int16_t>(i), n);
        break;
      case 5:
        sink.key_signature(static_cast<std::int16_t>(i % 9), i % 2 == 0);
        break;
      case 6:
        sink.time_signature(n, static_cast<std::int16_t>(i % 16));
        break;
      case 7:
        sink.volume(n);
        break;
      case 8:
        sink.tempo(n);
        break;
      case 9:
        if (i % 1000 == 9) {
          sink.quoted_text(std::string(200000, static_cast<char>('a' + i % 26)));
        } else {
          sink.quoted_text("line\nnext");
        }
        sink.quoted_text_end();
        break;
      default:
        sink.quoted_text(std::string(1, static_cast<char>(i % 256)));  // any byte, NUL too
        break;
    }
  }
}

// Listings here run to megabytes: on a difference, the first line that
// differs says more than the whole of both texts.
void expect_same_text(const std::string& got, const std::string& want) {
  if (got == want) return;
  const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  const std::size_t at = static_cast<std::size_t>(g - got.begin());
  const std::size_t line_start = want.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
  ADD_FAILURE() << got.size() << " bytes against " << want.size() << " expected, first apart at "
                << at << ":\n  got  " << got.substr(from, 40) << "\n  want "
                << want.substr(from, 40);
  (void)w;
}

std::string in_place(int count) {
  std::string bytes;
  StringSink sink(bytes);
  {
    TextWriter text(sink);
    ListingWriter listing(text);
    play(listing, count);
  }
  return bytes;
}

TEST(ThreadedListing, SameBytesAsTheListingWrittenInPlace) {
  for (int count : {0, 1, 11, 5000, 200000}) {
    SCOPED_TRACE(count);
    std::string bytes;
    StringSink sink(bytes);
    ThreadedListing listing(sink);
    play(listing, count);
    EXPECT_TRUE(listing.finish());
    expect_same_text(bytes, in_place(count));
  }
}

// Most notes and pauses travel in a short form, a byte a number, when
// every number lies from 0 to 255: the numbers on either side of that edge,
// in every field, with both spellings, must keep the lines they have.
TEST(ThreadedListing, NumbersOnEitherSideOfTheShortFormKeepTheirLines) {
  const std::int16_t edges[] = {0, 1, 127, 128, 255, 256, 257, 511, -1, -255, -256, 32767, -32768};
  auto play_edges = [&edges](EventSink& sink) {
    for (std::int16_t a : edges) {
      for (std::int16_t b : edges) {
        sink.pause(a, b);
        for (std::int16_t c : edges) {
          for (std::int16_t d : edges) {
            sink.note(a, b, c, d, false);
            sink.note(d, c, b, a, true);
          }
        }
        sink.bar(a, b);
      }
    }
  };
  std::string expected;
  {
    StringSink sink(expected);
    TextWriter text(sink);
    ListingWriter listing(text);
    play_edges(listing);
  }
  std::string bytes;
  StringSink sink(bytes);
  ThreadedListing listing(sink);
  play_edges(listing);
  EXPECT_TRUE(listing.finish());
  expect_same_text(bytes, expected);
}

class FailingSink final : public ByteSink {
 public:
  bool write(const char*, std::size_t) override { return false; }
};

TEST(ThreadedListing, FileThatTakesNothingIsReported) {
  for (int count : {1, 200000}) {
    SCOPED_TRACE(count);
    FailingSink sink;
    ThreadedListing listing(sink);
    play(listing, count);
    EXPECT_FALSE(listing.finish());
  }
}

// Blocks of a size that is no whole number of cache lines, and one that is,
// whose bytes pass through the maker's stage a line at a time: claims of
// every size up to the most a claim may take must leave no line's partial
// bytes behind or twice.
struct HandOffShape {
  std::size_t block_size;
  std::size_t most_claim;
  std::size_t step;  // from one claim's size to the next
  std::vector<std::size_t> totals;
};

TEST(HandOff, BytesReachTheUserOnceAndInOrder) {
  const HandOffShape shapes[] = {
      {100, 100, 1, {0, 1, 99, 100, 101, 1000, 12345}},
      {8192, HandOff::kMostClaim, 61, {0, 1, 63, 64, 65, 4096, 8191, 8192, 8193, 100000}},
  };
  for (const HandOffShape& shape : shapes) {
    for (std::size_t blocks : {2, 3, 7}) {
      for (std::size_t total : shape.totals) {
        SCOPED_TRACE(::testing::Message()
                     << blocks << " blocks of " << shape.block_size << ", " << total << " bytes");
        std::string used;
        std::string made;
        bool first = true;
        int done_calls = 0;
        std::size_t used_when_done = 0;
        {
          // The user dawdles over its first block, so that the maker fills
          // the rest of the ring and has to wait for it: a block handed over
          // and written again before its turn would show in the bytes.
          HandOff hand_off(
              shape.block_size, blocks,
              [&](const char* bytes, std::size_t size) {
                if (first) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                first = false;
                used.append(bytes, size);
              },
              [&] {
                ++done_calls;
                used_when_done = used.size();
              });
          // Claims of every size up to a whole block, some left partly unused.
          for (std::size_t piece = 1; made.size() < total;
               piece = (piece + shape.step - 1) % shape.most_claim + 1) {
            const std::size_t n = std::min(piece, total - made.size());
            char* at = hand_off.claim(piece);
            for (std::size_t i = 0; i < n; ++i) {
              at[i] = static_cast<char>('a' + (made.size() + i) * 3 % 26);
            }
            made.append(at, n);
            hand_off.commit(n);
          }
          hand_off.finish();
          EXPECT_EQ(used, made);
          EXPECT_EQ(done_calls, 1);
          EXPECT_EQ(used_when_done, made.size());  // done only after the last byte
        }
        EXPECT_EQ(used, made);  // the destructor adds nothing more
        EXPECT_EQ(done_calls, 1);
      }
    }
  }
}

// A user quicker than its maker waits for bytes between blocks and is woken
// only once a few blocks have come, when the ring is full, or at the end:
// every block must still reach it, however many come before the maker
// stops, and neither side may be left waiting for the other. Run in a child
// with an alarm, so that a wake that never comes fails the test instead of
// stopping it.
TEST(HandOff, UserWaitingForBytesIsWokenForEveryBlock) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);
    constexpr std::size_t kBlock = 64;
    for (std::size_t blocks : {2, 3, 4, 12}) {
      for (std::size_t full : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                               std::size_t{4}, blocks - 1, blocks, blocks + 1, 3 * blocks}) {
        for (std::size_t tail : {0, 1}) {
          std::string used;
          std::string made;
          {
            HandOff hand_off(kBlock, blocks, [&](const char* bytes, std::size_t size) {
              used.append(bytes, size);
            });
            // Whole blocks, each handed over by the claim after it; the
            // pause lets the user catch up and wait for the next.
            for (std::size_t b = 0; b < full + tail; ++b) {
              const std::size_t n = b < full ? kBlock : 1;
              char* at = hand_off.claim(n);
              for (std::size_t i = 0; i < n; ++i) at[i] = static_cast<char>('a' + (b + i) % 26);
              made.append(at, n);
              hand_off.commit(n);
              std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            hand_off.finish();
          }
          if (used != made) ::_exit(1);
        }
      }
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the hand-off was left waiting (signal " << WTERMSIG(status)
                                 << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bytes were lost or repeated";
}

// The CPUs a side thread may use: all its starter may use but the one it
// runs on, unless that one is unknown, not among them, or the only one.
TEST(SideThread, KeepsOffTheStartersCpuWhereThereIsAnother) {
#if !defined(__linux__)
  GTEST_SKIP() << "CPU affinity is asked of Linux only";
#else
  auto cpus = [](std::initializer_list<int> list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : list) CPU_SET(cpu, &set);
    return set;
  };
  struct Case {
    cpu_set_t allowed;
    int cpu;
    bool changed;
    cpu_set_t besides;
  } cases[] = {
      {cpus({0, 1, 2, 3}), 2, true, cpus({0, 1, 3})},
      {cpus({5, 9}), 9, true, cpus({5})},
      {cpus({0, 1}), 0, true, cpus({1})},
      {cpus({4}), 4, false, {}},         // nowhere else to run
      {cpus({1, 2, 3}), 0, false, {}},   // not one of its CPUs
      {cpus({1, 2, 3}), -1, false, {}},  // the system did not say
      {cpus({1, 2, 3}), CPU_SETSIZE, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cpu);
    cpu_set_t besides = cpus({7});
    EXPECT_EQ(cpus_besides(c.allowed, c.cpu, besides), c.changed);
    const cpu_set_t expected = c.changed ? c.besides : cpus({7});  // left alone when unchanged
    EXPECT_TRUE(CPU_EQUAL(&besides, &expected));
  }
#endif
}

// Started by a thread that may run on two CPUs, the side thread may run on
// one of them only (the other, where the starter was) from its very start;
// it runs the function it was given on its argument, and waiting for it
// twice waits once.
TEST(SideThread, StartsOnAnotherCpuThanItsStarter) {
#if !defined(__linux__)
  GTEST_SKIP() << "CPU affinity is asked of Linux only";
#else
  cpu_set_t before;
  ASSERT_EQ(::pthread_getaffinity_np(::pthread_self(), sizeof before, &before), 0);
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "this process may run on one CPU only";
  std::vector<int> usable;
  for (int cpu = 0; cpu < CPU_SETSIZE && usable.size() < 2; ++cpu) {
    if (CPU_ISSET(cpu, &before)) usable.push_back(cpu);
  }
  struct Seen {
    cpu_set_t mask;
    int runs = 0;
  } seen;
  // A thread of the test's own, so that narrowing its CPUs leaves the
  // test runner's alone.
  std::thread([&] {
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(usable[0], &two);
    CPU_SET(usable[1], &two);
    ASSERT_EQ(::pthread_setaffinity_np(::pthread_self(), sizeof two, &two), 0);
    SideThread side;
    ASSERT_TRUE(side.start(
        [](void* argument) -> void* {
          auto* seen_here = static_cast<Seen*>(argument);
          ::pthread_getaffinity_np(::pthread_self(), sizeof seen_here->mask, &seen_here->mask);
          ++seen_here->runs;
          return nullptr;
        },
        &seen));
    EXPECT_TRUE(side.running());
    side.join();
    EXPECT_FALSE(side.running());
    side.join();
  }).join();
  EXPECT_EQ(seen.runs, 1);
  EXPECT_EQ(CPU_COUNT(&seen.mask), 1);
  EXPECT_TRUE(CPU_ISSET(usable[0], &seen.mask) || CPU_ISSET(usable[1], &seen.mask));
#endif
}

// Where the system will not start another thread (here: too little address
// space left for a stack), the bytes are used on the maker's thread.
TEST(HandOff, GoesOnWithoutAThreadWhenNoneCanStart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
#else
  constexpr int kInconclusive = 3;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string used;
    used.reserve(200000);
    std::string made;
    made.reserve(200000);
    std::vector<std::thread> holders;
    holders.reserve(64);
    std::mutex mutex;
    std::condition_variable released_changed;
    bool released = false;
    // What is mapped now, plus a megabyte: a new thread's stack takes more.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (1 << 20);
    const rlimit cap{limit, limit};
    if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(kInconclusive);
    // Stacks of threads that ended earlier may be kept for reuse: hold
    // them all with waiting threads, until no more thread can start.
    for (;;) {
      try {
        holders.emplace_back([&] {
          std::unique_lock<std::mutex> lock(mutex);
          released_changed.wait(lock, [&] { return released; });
        });
      } catch (const std::system_error&) {
        break;
      }
      if (holders.size() == holders.capacity()) ::_exit(kInconclusive);
    }
    bool threw = false;
    try {
      HandOff hand_off(1000, 2,
                       [&used](const char* bytes, std::size_t size) { used.append(bytes, size); });
      while (made.size() < 100000) {
        char* at = hand_off.claim(10);
        for (int i = 0; i < 10; ++i) at[i] = static_cast<char>('a' + made.size() % 26 + i % 2);
        made.append(at, 10);
        hand_off.commit(10);
      }
      hand_off.finish();
    } catch (...) {
      threw = true;  // must not leave the child: the test runner would go on in it
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      released = true;
    }
    released_changed.notify_all();
    for (std::thread& holder : holders) holder.join();
    ::_exit(threw ? 4 : used == made ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == kInconclusive) GTEST_SKIP() << "the system did not refuse a thread";
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace nuvor::testing
