// Synthetic ANSI art for benchmarks: rows of block glyphs and text in changing colours, with
// cursor-forward spacing and CR LF line ends, the mix real pictures have. Deterministic for a
// seed, so runs compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench_art {

inline std::string SyntheticArt(std::size_t size, std::uint32_t seed = 1) {
  std::uint32_t state = seed;
  auto next = [&state](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  static constexpr unsigned char kGlyphs[] = {0xDB, 0xDB, 0xDC, 0xDF, 0xB0, 0xB1,
                                              0xB2, 0xDD, 0xDE, 0xFE, 0xF9, 0xC4};
  std::string out = "\x1b[0m\x1b[2J\x1b[H";
  out.reserve(size + 256);
  while (out.size() < size) {
    int col = 1;
    while (col < 80) {
      const std::uint32_t what = next(100);
      if (what < 12) {  // a gap
        const int n = static_cast<int>(1 + next(8));
        if (col + n >= 80) break;
        out += "\x1b[" + std::to_string(n) + "C";
        col += n;
      } else if (what < 30) {  // a change of colour
        out += "\x1b[";
        if (next(4) == 0) out += "0;";
        if (next(3) == 0) out += "1;";
        out += std::to_string(30 + next(8));
        if (next(2) == 0) {
          out += ';';
          out += std::to_string(40 + next(8));
        }
        out += 'm';
      } else {  // a run of glyphs or letters
        const int n = static_cast<int>(1 + next(6));
        const bool text = next(5) == 0;
        for (int i = 0; i < n && col < 80; ++i, ++col)
          out += text ? static_cast<char>('a' + next(26))
                      : static_cast<char>(kGlyphs[next(sizeof kGlyphs)]);
      }
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace bench_art
