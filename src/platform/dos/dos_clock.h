// The 16-bit millisecond clock: the PC timer read as the BIOS tick count plus the latched count
// of the interval timer, scaled to milliseconds with integer multiplications only. The pieces are
// pure functions so the scaling and the tick choice can be checked exactly.
#pragma once

#include <cstdint>

namespace dos_clock {

// The interval timer's input clock and its reload count: one BIOS tick per 65536 clocks.
inline constexpr std::uint64_t kTimerHz = 1193182;
inline constexpr std::uint64_t kClocksPerTick = 65536;
// The BIOS starts a new day when its tick count reaches this value.
inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;

// Milliseconds since midnight for tick count n and latched counter k. The factor 14061 / 2^24
// with the final correction (1 - 25110 / 2^32) gives one millisecond per 1193.18 timer clocks.
constexpr std::uint32_t DosClockMs(std::uint32_t n, std::uint16_t k) {
  constexpr std::uint32_t kScale = 14061;
  // The part of the current tick that has passed: the counter runs down from the reload value.
  const std::uint32_t elapsed = static_cast<std::uint16_t>(0xFFFF - k);
  // P = 14061 * (n * 65536 + elapsed) / 65536, built from 16x16->32 partial products: the low
  // word of 14061 * elapsed falls away, the high half of n weighs 65536 times its low half.
  const std::uint32_t low_product = kScale * (n & 0xFFFF);
  const std::uint32_t high_product = kScale * (n >> 16);
  const std::uint32_t fraction = (kScale * elapsed) >> 16;
  const std::uint64_t p = (static_cast<std::uint64_t>(high_product) << 16) + low_product + fraction;
  const auto w = static_cast<std::uint32_t>(p >> 8);
  return w - ((25110 * (w >> 16)) >> 16);
}

// A tick can fall between the two readings of the tick count. A counter that has just been
// reloaded (bit 15 set) was latched after that tick, so the second reading belongs to it.
constexpr std::uint32_t SelectTick(std::uint32_t first, std::uint32_t second, std::uint16_t k) {
  if ((first & 0xFFFF) == (second & 0xFFFF)) return first;
  return k >= 0x8000 ? second : first;
}

// What the timer hardware shows at a moment of the day.
struct TimerState {
  std::uint32_t ticks = 0;    // BIOS tick count
  std::uint16_t counter = 0;  // latched value of counter 0
};

// The timer `clocks` input clocks after midnight. The counter is reloaded with 65536 at each
// tick and has already counted down the clock in progress, so it runs from 65535 to 0 within a
// tick. The BIOS day is a little shorter than the real one; its last instant stands for the rest
// of the day, so the clock never goes back before midnight.
constexpr TimerState TimerAt(std::uint64_t clocks) {
  constexpr std::uint64_t kLastClock = kTicksPerDay * kClocksPerTick - 1;
  if (clocks > kLastClock) clocks = kLastClock;
  return {static_cast<std::uint32_t>(clocks / kClocksPerTick),
          static_cast<std::uint16_t>(kClocksPerTick - 1 - clocks % kClocksPerTick)};
}

// Timer input clocks in a span of seconds and nanoseconds, without overflow for a whole day.
constexpr std::uint64_t ClocksIn(std::uint64_t seconds, std::uint64_t nanoseconds) {
  return seconds * kTimerHz + nanoseconds * kTimerHz / 1000000000;
}

}  // namespace dos_clock
