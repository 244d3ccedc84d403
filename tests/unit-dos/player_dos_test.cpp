#include <gtest/gtest.h>

#include "../unit/player_fixture.h"

namespace {

// Parameters are 16-bit: taken modulo 65536 and read as signed; sums wrap in 16 bits and the
// console gets the low 8 bits of the result, so far-off targets can land back on the screen.
TEST(PlayerDosTest, ParametersAndSumsWrapIn16Bits) {
  const MoveCase cases[] = {
      {{5, 5}, "\x1b[65537A", {5, 4}},
      {{5, 5}, "\x1b[65536A", {5, 4}},  // 0, which counts as 1
      {{5, 5}, "\x1b[40000A", {5, 5}},  // -25536: row 25541, low byte 197, off screen
      {{5, 5}, "\x1b[40000B", {5, 5}},
      {{5, 5}, "\x1b[40000C", {69, 5}},  // column -25531, low byte 69
      {{5, 5}, "\x1b[40000D", {5, 5}},
      {{5, 5}, "\x1b[32768A", {5, 1}},  // 5 + 32768 wraps below 1
      {{5, 5}, "\x1b[65281D", {4, 5}},  // -255: column 260, low byte 4
      {{7, 7}, "\x1b[65561;65546H", {10, 25}},
      {{7, 7}, "\x1b[40000;5H", {7, 7}},  // row -25536 is not clamped; low byte 64, off screen
  };
  CheckMoves(cases);
}

TEST(PlayerDosTest, ColourParametersWrapIn16Bits) {
  PlayerOnScreen p;
  p.Play("\x1b[65566;65578m");  // 30 and 42
  EXPECT_EQ(p.console.ConsoleAttr(), 0x20);
}

}  // namespace
