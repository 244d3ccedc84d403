// How much of a file's end can hold its SAUCE: the 128-byte record, and before it a comment
// block of "COMNT" and up to 255 lines of 64 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace browse {

constexpr std::size_t kSauceRecordSize = 128;
constexpr std::size_t kSauceTailMax = kSauceRecordSize + 5 + 64 * 255;

// The tail a record needs, judged from its last 128 bytes: just the record, or the record and
// the comment block it announces; 0 when those bytes are no record.
std::size_t SauceTailSize(std::span<const std::uint8_t> last128);

}  // namespace browse
