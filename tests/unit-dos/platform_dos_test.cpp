#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/first_argument.h"
#include "../unit/platform_temp_dir.h"
#include "dos_clock.h"
#include "support/platform.h"

namespace {

using dos_clock::DosClockMs;
using dos_clock::SelectTick;
using dos_clock::TimerAt;

TEST(DosClockTest, ScalesTicksAndCounterExactly) {
  struct Case {
    std::uint32_t ticks;
    std::uint16_t counter;
    std::uint32_t ms;
  } cases[] = {
      {0, 0xFFFF, 0},         {0, 0, 54},
      {1, 0xFFFF, 54},        {1, 0, 109},
      {18, 0xFFFF, 988},      {65536, 0xFFFF, 3599596},
      {1573039, 0, 86399946},  // the last tick before midnight
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosClockMs(c.ticks, c.counter), c.ms) << c.ticks << ", " << c.counter;
  }
}

TEST(DosClockTest, TickBetweenTheReadingsIsTakenByTheCounter) {
  struct Case {
    std::uint32_t first, second;
    std::uint16_t counter;
    std::uint32_t chosen;
  } cases[] = {
      {7, 7, 0xFFFF, 7},
      {7, 7, 0, 7},
      {7, 8, 0x8000, 8},  // just reloaded: the latch came after the tick
      {7, 8, 0xFFFF, 8},
      {7, 8, 0x7FFF, 7},  // the latch came before the tick
      {7, 8, 0, 7},
      {0x1FFFF, 0x20000, 0x9000, 0x20000},
      {0x10005, 0x20005, 0, 0x10005},  // equal low words count as one reading
      {1573039, 0, 0xFFF0, 0},         // midnight
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectTick(c.first, c.second, c.counter), c.chosen)
        << c.first << ", " << c.second << ", " << c.counter;
  }
}

TEST(DosClockTest, TimerModelFollowsTheTimeOfDay) {
  // The counter runs down within a tick; the BIOS day's last instant holds until midnight.
  EXPECT_EQ(TimerAt(0).ticks, 0u);
  EXPECT_EQ(TimerAt(0).counter, 0xFFFF);
  EXPECT_EQ(TimerAt(65535).counter, 0);
  EXPECT_EQ(TimerAt(65536).ticks, 1u);
  EXPECT_EQ(TimerAt(65536).counter, 0xFFFF);
  const std::uint64_t day = dos_clock::ClocksIn(86399, 999999999);
  EXPECT_EQ(TimerAt(day).ticks, 1573039u);
  EXPECT_EQ(TimerAt(day).counter, 0);
  EXPECT_EQ(dos_clock::ClocksIn(1, 0), 1193182u);
  EXPECT_EQ(dos_clock::ClocksIn(0, 500000000), 596591u);

  // Real time comes out in milliseconds to within a few parts per million, and the whole day
  // passes without a step back.
  auto ms_at = [](std::uint64_t clocks) {
    const auto t = TimerAt(clocks);
    return DosClockMs(t.ticks, t.counter);
  };
  EXPECT_EQ(ms_at(dos_clock::ClocksIn(1, 0)), 1000u);
  EXPECT_EQ(ms_at(dos_clock::ClocksIn(3600, 0)), 3600004u);
  EXPECT_EQ(ms_at(dos_clock::ClocksIn(43200, 250000000)), 43200296u);
  EXPECT_EQ(ms_at(day), 86399946u);
  std::uint32_t previous = 0;
  for (std::uint64_t clocks = 0; clocks <= day; clocks += 9973 * 65536 + 4099) {
    const std::uint32_t ms = ms_at(clocks);
    EXPECT_GE(ms, previous) << clocks;
    previous = ms;
  }
}

TEST(DosClockTest, ReadsMillisecondsOfTheDay) {
  const std::int32_t ms = ClockMs();
  EXPECT_GE(ms, 0);
  EXPECT_LE(ms, 86399946);
}

TEST(DosArgumentTest, FirstRunAboveBlankOfTheTail) {
  struct Case {
    std::vector<std::string> args;
    std::string first;
  } cases[] = {
      {{}, ""},
      {{"art.ans"}, "art.ans"},
      {{"a.ans", "b.ans"}, "a.ans"},
      {{"my art.ans"}, "my"},
      {{"\"my art.ans\""}, "\"my"},  // quotes mean nothing here
      {{"", "b.ans"}, "b.ans"},
      {{"  "}, ""},
      {{"\ta\x01"
        "b"},
       "a"},  // every byte up to 0x20 separates
      {{"\xC0\x7F~.ans"}, "\xC0\x7F~.ans"},
  };
  for (const Case& c : cases) EXPECT_EQ(First(c.args).str(), c.first);
  EXPECT_EQ(First({std::string(300, 'x')}).size(), 255u);
}

TEST(DosFileExistsTest, LooksAtTheFirst79BytesOnly) {
  TempDir dir;
  const std::string prefix = dir.path() + "/";
  ASSERT_LT(prefix.size(), 70u);
  const std::string name80 = dir.MakeFile(std::string(80 - prefix.size(), 'b'));
  EXPECT_FALSE(FileExists(ByteString(name80)));  // seen as its 79-byte prefix, which is missing
  const std::string name79 = dir.MakeFile(std::string(79 - prefix.size(), 'a'));
  EXPECT_TRUE(FileExists(ByteString(name79)));
  EXPECT_TRUE(FileExists(ByteString(name79 + ".ans")));
  EXPECT_TRUE(FileExists(ByteString(name79 + std::string(150, 'z'))));
}

}  // namespace
