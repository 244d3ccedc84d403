// The pace of a serial line of a given baud rate, as a schedule: it is handed clock readings and
// says how long to wait before each byte. It owns no clock and never sleeps, so the caller picks
// the clock and tests can use a fake one.
#pragma once

#include <chrono>
#include <cstdint>

namespace player {

class Pacer {
 public:
  using Duration = std::chrono::nanoseconds;

  // Lateness up to this much is made up by sending without a wait, so that the small delays of
  // every sleep and write never add up to a slower rate. Anything later is a stall (a slow
  // terminal, a suspended process): the schedule then starts again from that moment, without a
  // burst to catch up.
  static constexpr Duration kCatchUpLimit = std::chrono::milliseconds(20);

  // A line of baud bits a second carries baud / 10 bytes a second (a start bit, eight data bits,
  // a stop bit). baud must be at least 1.
  explicit Pacer(std::uint32_t baud);

  // Books the next byte. now is a reading of a monotonic clock; answers how long after it the
  // byte is due (zero when it is due already).
  Duration Next(Duration now);

 private:
  // When byte number sent_ is due, counted from origin_.
  Duration Due() const;

  std::uint32_t baud_;
  bool started_ = false;
  Duration origin_{0};
  std::uint64_t sent_ = 0;
};

}  // namespace player
