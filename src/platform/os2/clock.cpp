// The 32-bit clock: the system's millisecond counter, wrapping modulo 2^32.
#include <time.h>

#include "support/platform.h"

std::int32_t ClockMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}
