// The engine in the 32-bit profile: parameters and sums wrap at 32 bits.
#include <gtest/gtest.h>

#include <string>

#include "../unit/picture_fixture.h"
#include "support/ansi.h"

namespace {

TEST(Engine32, ParametersAreReadModulo2To32AsSigned) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Each text goes through the reader alone, and the value must be its remainder modulo 2^32 read
  // as signed: 4294967298 is 2^32 + 2, so it gives 2.
  const Case cases[] = {{"65537", 65537},
                        {"40000", 40000},
                        {"2147483647", 2147483647},
                        {"2147483648", -2147483647 - 1},
                        {"4294967295", -1},
                        {"4294967298", 2},
                        {"99999999999999999999", 1661992959}};  // 10^20 - 1 modulo 2^32
  for (const Case& c : cases) {
    const ByteString text(c.text);
    EXPECT_EQ(ansi::ParamReader<profile::Int>(text).Next(), c.value) << c.text;
  }
}

TEST(Engine32, LargeParametersMoveTheCursorWithoutWrappingAt16Bits) {
  // At 16 bits 65537 would become 1 and move up from row 5 to row 4, not to row 1; 40000 would
  // turn negative and reverse its move.
  const MoveCase cases[] =
      {
          {3, 5, "\x1b[65537A", 3, 1},      {10, 2, "\x1b[40000D", 1, 2},
          {10, 2, "\x1b[40000C", 1, 2},     {3, 5, "\x1b[40000B", 3, 25},
          {1, 1, "\x1b[2147483649A", 1, 1},  // 1 + 2147483647 wraps below 1
      };
  ExpectMoves(cases);
}

TEST(Engine32DeathTest, AMoveBeyondTheLargestPictureEndsWithError214) {
  // The move runs in a child process, so its exit leaves the test program alive. 2147483650 reads
  // as -2147483646, and 1 + 2147483646 still fits in 32 bits.
  EXPECT_EXIT(
      {
        FreshPicture f;
        Feed(f.picture, "\x1b[2147483650A");  // up by -2147483646: down to row 2147483647
      },
      testing::ExitedWithCode(214), "");
}

}  // namespace
