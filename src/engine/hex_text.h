// Bytes as lowercase hexadecimal text, two characters a byte, for the picture dumps: a portable
// form with a table of character pairs and, where the processor has it, an SSE2 form that turns
// 16 bytes into 32 characters in one step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hex_text {

// Writes 2 * count characters at out.
inline void WritePortable(char* out, const std::uint8_t* bytes, std::size_t count) {
  static constexpr auto kPairs = [] {
    std::array<char, 512> pairs{};
    constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t b = 0; b < 256; ++b) {
      pairs[2 * b] = kDigits[b >> 4];
      pairs[2 * b + 1] = kDigits[b & 0x0F];
    }
    return pairs;
  }();
  for (std::size_t i = 0; i < count; ++i) std::memcpy(out + 2 * i, &kPairs[2 * bytes[i]], 2);
}

#if defined(__SSE2__)

inline void WriteSse2(char* out, const std::uint8_t* bytes, std::size_t count) {
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i past_nine = _mm_set1_epi8('a' - '0' - 10);
  // A nibble's digit: '0' + n, and 'a' - 10 + n from 10 on.
  auto digits = [&](__m128i nibbles) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), past_nine);
    return _mm_add_epi8(_mm_add_epi8(nibbles, zero), letters);
  };
  std::size_t i = 0;
  for (; count - i >= 16; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(b, 4), low_nibble));
    const __m128i low = digits(_mm_and_si128(b, low_nibble));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(high, low));
  }
  WritePortable(out + 2 * i, bytes + i, count - i);
}

inline void Write(char* out, const std::uint8_t* bytes, std::size_t count) {
  WriteSse2(out, bytes, count);
}

#else

inline void Write(char* out, const std::uint8_t* bytes, std::size_t count) {
  WritePortable(out, bytes, count);
}

#endif

}  // namespace hex_text
