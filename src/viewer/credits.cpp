#include "viewer/credits.h"

std::int32_t CreditTick = 0;
std::uint8_t CreditIndex = 3;
std::uint8_t HighlightPos = 1;

bool CreditFrameDue(std::int32_t now) {
  // The difference modulo 2^32, read as signed: a clock that wrapped or went back still gives a
  // small or a large distance, never a bogus one.
  const auto diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(CreditTick) -
                                              static_cast<std::uint32_t>(now));
  // |diff| < 300 without negating INT32_MIN.
  return !(diff > -kCreditPeriodMs && diff < kCreditPeriodMs);
}

int CreditDueInMs(std::int32_t now) {
  const auto diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(CreditTick) -
                                              static_cast<std::uint32_t>(now));
  if (!(diff > -kCreditPeriodMs && diff < kCreditPeriodMs)) return 0;
  // A clock that went back waits a whole period, as the due check does.
  return diff <= 0 ? kCreditPeriodMs + diff : kCreditPeriodMs;
}
