#include "player/pacer.h"

namespace player {

namespace {
constexpr std::uint64_t kBitsPerByte = 10;
constexpr std::uint64_t kNsPerSecond = 1'000'000'000;
}  // namespace

Pacer::Pacer(std::uint32_t baud) : baud_(baud == 0 ? 1 : baud) {}

Pacer::Duration Pacer::Due() const {
  // Computed from the origin every time, never by adding up a rounded interval, so a long run
  // keeps the exact rate; whole seconds and the rest apart, so 64 bits hold it at any rate.
  const std::uint64_t bits = sent_ * kBitsPerByte;
  const std::uint64_t seconds = bits / baud_, rest = bits % baud_;
  const std::uint64_t ns = seconds * kNsPerSecond + rest * kNsPerSecond / baud_;
  return origin_ + Duration(static_cast<Duration::rep>(ns));
}

Pacer::Duration Pacer::Next(Duration now) {
  if (!started_ || now - Due() > kCatchUpLimit) {
    started_ = true;
    origin_ = now;
    sent_ = 0;
  }
  const Duration due = Due();
  ++sent_;
  return due > now ? due - now : Duration::zero();
}

}  // namespace player
