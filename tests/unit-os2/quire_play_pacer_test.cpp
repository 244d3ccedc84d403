// The pacing schedule against a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "player/pacer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// A caller on a fake clock: asks before each byte, sleeps what it is told plus some oversleep,
// then spends write_time writing. Answers when each byte went out.
struct FakeLine {
  explicit FakeLine(std::uint32_t baud) : pacer(baud) {}

  nanoseconds Send(nanoseconds oversleep = {}, nanoseconds write_time = {}) {
    const nanoseconds wait = pacer.Next(now);
    waits.push_back(wait);
    if (wait > nanoseconds::zero()) now += wait + oversleep;
    const nanoseconds sent = now;
    now += write_time;
    return sent;
  }

  player::Pacer pacer;
  nanoseconds now = seconds(1000);  // any monotonic reading
  std::vector<nanoseconds> waits;
};

// Byte k of a run that started at start goes out k * 10 / baud seconds after it, to the
// nanosecond, for slow, odd and very fast lines alike.
TEST(QuirePlayPacer, KeepsTheRateOfTheLine) {
  struct Case {
    std::uint32_t baud;
    std::uint64_t bytes;
  };
  const Case cases[] = {{2400, 2400}, {75, 30}, {1, 3}, {115200, 50000}, {4294967295u, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    FakeLine line(c.baud);
    const nanoseconds start = line.now;
    for (std::uint64_t k = 0; k < c.bytes; ++k) {
      const nanoseconds sent = line.Send();
      const auto expected = nanoseconds(static_cast<std::int64_t>(
          (static_cast<long double>(k) * 10 * 1e9L) / static_cast<long double>(c.baud)));
      ASSERT_LE((sent - start - expected).count(), 1) << "byte " << k;
      ASSERT_GE((sent - start - expected).count(), -1) << "byte " << k;
    }
  }
  // 2400 baud: 240 bytes a second, the first at once.
  FakeLine line(2400);
  const nanoseconds start = line.Send();
  for (int k = 1; k < 240; ++k) line.Send();
  EXPECT_EQ(line.Send() - start, seconds(1));
}

// Every sleep oversleeps and every write takes time, yet after a long run the bytes are as far
// along as the rate says: the small delays are made up, never added up.
TEST(QuirePlayPacer, NoDriftOverALongRun) {
  FakeLine line(9600);  // 960 bytes a second
  const nanoseconds start = line.Send();
  nanoseconds last{};
  for (int k = 1; k <= 96000; ++k)
    last = line.Send(nanoseconds(50'000 + (k % 7) * 20'000), nanoseconds(30'000));
  // Byte 96000 is due 100 s after the first; it is late by no more than one oversleep.
  EXPECT_GE(last - start, seconds(100));
  EXPECT_LE(last - start, seconds(100) + milliseconds(1));
}

// After a stall (a slow terminal, a suspend) the next byte goes at once and the rest follow at the
// rate: the time lost is not caught up in a burst. A delay within the catch-up limit is made up.
TEST(QuirePlayPacer, StallsRestartTheScheduleWithoutABurst) {
  const nanoseconds interval = milliseconds(10);  // 1000 baud
  struct Case {
    nanoseconds late;  // how long after its due time the next byte is asked for
    int zero_waits;    // bytes then sent without a wait
  };
  const Case cases[] = {
      {seconds(5), 1},
      {player::Pacer::kCatchUpLimit + milliseconds(1), 1},
      {milliseconds(15), 2},  // made up: this byte and the next go at once
      {milliseconds(5), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.late.count());
    FakeLine line(1000);
    for (int k = 0; k < 50; ++k) line.Send();
    line.now += interval + c.late;
    line.waits.clear();
    for (int k = 0; k < 20; ++k) line.Send();
    int zero_waits = 0;
    while (zero_waits < 20 && line.waits[zero_waits] == nanoseconds::zero()) ++zero_waits;
    EXPECT_EQ(zero_waits, c.zero_waits);
    // From then on, one byte each interval.
    for (std::size_t k = static_cast<std::size_t>(zero_waits) + 1; k < line.waits.size(); ++k)
      EXPECT_EQ(line.waits[k], interval) << k;
  }
}

}  // namespace
