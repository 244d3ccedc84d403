// The 16-bit profile: what differs from the 32-bit one, and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace profile {

inline constexpr const char* kName = "dos";

// The natural integer. Sums and narrowings wrap modulo 2^16 (C++20 conversions are modular).
using Int = std::int16_t;

// Largest item count of the framework's collection.
inline constexpr std::int32_t kMaxCollectionSize = 16380;

// FileExists looks at no more than this many bytes of a name (0 = the whole name).
inline constexpr std::size_t kFileNameLimit = 79;

// The first argument: double quotes have no meaning of their own.
inline constexpr bool kQuotedArguments = false;

// Ctrl-C while playing: the console notices it at its next write, shows ^C and exits 255.
inline constexpr bool kBreakChecking = true;

// BEL always reaches the terminal's bell.
inline constexpr bool kBellNeedsDesktop = false;

// The fatal-error report: the short wording with a SSSS:OOOO location, on standard output.
inline constexpr bool kSegmentedReport = true;

}  // namespace profile
