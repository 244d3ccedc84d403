// The 32-bit profile: what differs from the 16-bit one, and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace profile {

inline constexpr const char* kName = "os2";

using Int = std::int32_t;

inline constexpr std::int32_t kMaxCollectionSize = 134217728;

// FileExists uses the whole name, up to a NUL byte.
inline constexpr std::size_t kFileNameLimit = 0;

// A double-quoted run stays one argument and the quotes are dropped.
inline constexpr bool kQuotedArguments = true;

// Ctrl-C keeps the system's default action.
inline constexpr bool kBreakChecking = false;

// BEL rings only when a graphical desktop can show it.
inline constexpr bool kBellNeedsDesktop = true;

// The fatal-error report: the long wording with the exception and thread, on standard error.
inline constexpr bool kSegmentedReport = false;

}  // namespace profile
