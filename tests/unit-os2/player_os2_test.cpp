#include <gtest/gtest.h>

#include "../unit/player_fixture.h"

namespace {

// Parameters are 32-bit, so values a 16-bit player would wrap are large and clamp; values past
// 2^31 wrap without overflow.
TEST(PlayerOs2Test, LargeParametersClamp) {
  const MoveCase cases[] = {
      {{5, 5}, "\x1b[65537A", {5, 1}},      {{5, 5}, "\x1b[40000A", {5, 1}},
      {{5, 5}, "\x1b[40000B", {5, 25}},     {{5, 5}, "\x1b[40000C", {1, 5}},
      {{5, 5}, "\x1b[40000D", {1, 5}},      {{7, 7}, "\x1b[65561;65546H", {80, 25}},
      {{7, 7}, "\x1b[40000;5H", {5, 25}},   {{5, 5}, "\x1b[2147483648A", {5, 1}},
      {{5, 5}, "\x1b[4294967295B", {5, 4}},  // -1
  };
  CheckMoves(cases);
}

TEST(PlayerOs2Test, ColourParametersDoNotWrap) {
  PlayerOnScreen p;
  p.Play("\x1b[65566;65578m");
  EXPECT_EQ(p.console.ConsoleAttr(), 0x07);
}

}  // namespace
