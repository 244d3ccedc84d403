// The 16-bit clock: the host's time since local midnight, seen through the PC timer model.
#include <time.h>

#include "dos_clock.h"
#include "support/platform.h"

namespace {

std::uint64_t ClocksSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const auto seconds =
      static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  return dos_clock::ClocksIn(seconds, static_cast<std::uint64_t>(now.tv_nsec));
}

}  // namespace

std::int32_t ClockMs() {
  // Two readings of the tick count around the latch, as the hardware has to be read.
  const std::uint32_t first = dos_clock::TimerAt(ClocksSinceMidnight()).ticks;
  const dos_clock::TimerState latched = dos_clock::TimerAt(ClocksSinceMidnight());
  const std::uint32_t ticks = dos_clock::SelectTick(first, latched.ticks, latched.counter);
  return static_cast<std::int32_t>(dos_clock::DosClockMs(ticks, latched.counter));
}
