// Bytes as base64 text, for the images a page or a terminal is given inline.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace formats {

// bytes in base64 (RFC 4648, with padding).
std::string Base64(std::span<const std::uint8_t> bytes);

}  // namespace formats
