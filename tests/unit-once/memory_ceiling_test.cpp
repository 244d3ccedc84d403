// The memory a picture may take: the setting in MiB, else three quarters of the smaller of the
// machine's memory and the address-space limit, either of which may be unknown.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/memory_ceiling.h"

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

TEST(MemoryCeiling, TheSettingElseThreeQuartersOfTheSmallerOfMemoryAndTheLimit) {
  const struct Case {
    std::uint64_t physical, limit;
    const char* setting;
    std::uint64_t ceiling;
  } cases[] = {
      {24 * kGiB, 0, "", 18 * kGiB},                           // no limit: the machine's memory
      {24 * kGiB, 512 << 20, "", 384 << 20},                   // a limit below it
      {4 * kGiB, 64 * kGiB, "", 3 * kGiB},                     // a limit above it
      {0, 8 * kGiB, "", 6 * kGiB},                             // memory unknown
      {0, 0, "", kNone},                                       // neither known: no ceiling
      {3, 0, "", 0},                                           // rounds down, never up
      {24 * kGiB, 512 << 20, "64", 64 << 20},                  // the setting, in MiB, decides
      {4 * kGiB, 0, "65536", 64 * kGiB},                       // even above the machine's memory
      {4 * kGiB, 0, "1099511627776", std::uint64_t{1} << 60},  // 2^40 MiB
      {4 * kGiB, 0, "0", 3 * kGiB},                            // not a ceiling: the machine's
      {4 * kGiB, 0, "64M", 3 * kGiB},                          // not a number of MiB
      {4 * kGiB, 0, "-1", 3 * kGiB},
      {4 * kGiB, 0, " 64", 3 * kGiB},
      {4 * kGiB, 0, "1099511627777", 3 * kGiB},  // past 2^40 MiB
      {4 * kGiB, 0, "99999999999999999999", 3 * kGiB},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MemoryCeilingFor(c.physical, c.limit, c.setting), c.ceiling)
        << c.physical << " " << c.limit << " '" << c.setting << "'";
  }
}

}  // namespace
