// The single bytes ANSI art readers act on, for the engine and the wide reader alike.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr std::uint8_t kLf = 0x0A;
inline constexpr std::uint8_t kEsc = 0x1B;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kFf = 0x0C;
inline constexpr std::uint8_t kEndOfFile = 0x1A;
