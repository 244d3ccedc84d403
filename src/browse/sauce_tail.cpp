/*
 * Reads the comment line count from byte 104: 2 lines give 128 + 5 + 128 = 261 bytes.
 */
#include "browse/sauce_tail.h"

#include <cstring>

namespace browse {

std::size_t SauceTailSize(std::span<const std::uint8_t> last128) {
  if (last128.size() != kSauceRecordSize || std::memcmp(last128.data(), "SAUCE", 5) != 0) return 0;
  std::size_t comments = last128[104];
  return kSauceRecordSize + (comments ? 5 + 64 * comments : 0);
}

}  // namespace browse
