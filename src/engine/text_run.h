// The two inner loops of loading a picture, over runs of plain text: finding where a run ends,
// and writing its characters into a row as (character, attribute) cells. Each has a portable
// form and, where the processor has it, an SSE2 form that takes 16 bytes in one step; the
// portable forms are always compiled so tests can hold the two against each other.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text_run {

// Four bytes from p as a little-endian word (one load, where the processor is little-endian).
inline std::uint32_t Load32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// Bytes that the ground state writes as text: all but ESC, TAB, FF, the line ends and the
// end-of-file mark. Every byte that is not plain is below 0x20.
inline constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (std::size_t b = 0; b < 256; ++b) plain[b] = true;
  for (std::size_t b : {0x1B, 0x09, 0x0C, 0x0D, 0x0A, 0x1A}) plain[b] = false;
  return plain;
}();

// The end of a run of text that starts at p: the first byte from p on that is not plain, or end.
// Runs are short and of any length, so a byte-at-a-time loop ends on a mispredicted branch nearly
// every time; eight bytes are looked at in one go instead. The first byte below 0x20 in a word
// (the lowest flag of the word test below is exact) is where the run may end; the table decides.
inline const std::uint8_t* PlainRunEndPortable(const std::uint8_t* p, const std::uint8_t* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t below_blank = (word - 0x20 * kOnes) & ~word & (0x80 * kOnes);
      if (below_blank == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(below_blank) / 8;
      if (!kPlain[*p]) return p;
      ++p;
    }
  }
  while (p < end && kPlain[*p]) ++p;
  return p;
}

// Sixteen cells (32 bytes) at dest from the sixteen characters at chars, all with attr.
inline void PutCells16Portable(std::uint8_t* dest, const std::uint8_t* chars, std::uint8_t attr) {
  for (std::size_t i = 0; i < 16; ++i) {
    dest[2 * i] = chars[i];
    dest[2 * i + 1] = attr;
  }
}

#if defined(__SSE2__)

inline const std::uint8_t* PlainRunEndSse2(const std::uint8_t* p, const std::uint8_t* end) {
  // Bytes below 0x20 by a signed compare once the sign bits are flipped: SSE2 has no unsigned one.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80));
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto below =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_xor_si128(bytes, flip), limit)));
    while (below != 0) {
      const std::uint8_t* at = p + std::countr_zero(below);
      if (!kPlain[*at]) return at;
      below &= below - 1;
    }
    p += 16;
  }
  return PlainRunEndPortable(p, end);
}

inline void PutCells16Sse2(std::uint8_t* dest, const std::uint8_t* chars, std::uint8_t attr) {
  const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), _mm_unpacklo_epi8(text, attrs));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 16), _mm_unpackhi_epi8(text, attrs));
}

inline const std::uint8_t* PlainRunEnd(const std::uint8_t* p, const std::uint8_t* end) {
  return PlainRunEndSse2(p, end);
}
inline void PutCells16(std::uint8_t* dest, const std::uint8_t* chars, std::uint8_t attr) {
  PutCells16Sse2(dest, chars, attr);
}

#else

inline const std::uint8_t* PlainRunEnd(const std::uint8_t* p, const std::uint8_t* end) {
  return PlainRunEndPortable(p, end);
}
inline void PutCells16(std::uint8_t* dest, const std::uint8_t* chars, std::uint8_t attr) {
  PutCells16Portable(dest, chars, attr);
}

#endif

}  // namespace text_run
