/*
 * Wraps the text afresh at each draw, one screen row at a time, with p as the read position
 * carried from row to row.
 */
#include "framework/static_text.h"

#include <algorithm>
#include <array>

namespace {
constexpr std::array<std::uint8_t, 1> kStaticTextPalette = {6};
}  // namespace

TStaticText::TStaticText(const TRect& bounds, const ByteString& text) : TView(bounds), Text(text) {}

TPalette TStaticText::GetPalette() const {
  return kStaticTextPalette;
}

void TStaticText::Draw() {
  const auto colour = static_cast<std::uint8_t>(GetColor(1));
  const ByteString s = GetText();
  const int l = static_cast<int>(s.size());
  const int w = Size.x;
  int p = 0;
  bool center = false;
  TDrawBuffer b;
  for (int y = 0; y < Size.y; ++y) {
    b.MoveChar(0, ' ', colour, w);
    if (p < l) {
      // The centring mark is skipped, and center stays set over wrapped rows until a newline
      // clears it.
      if (s[static_cast<std::size_t>(p)] == 3) {
        center = true;
        ++p;
      }
      const int start = p;
      int word_start = p;
      // Take whole words while they fit; a newline ends the line.
      do {
        word_start = p;
        while (p < l && s[static_cast<std::size_t>(p)] == ' ') ++p;
        while (p < l && s[static_cast<std::size_t>(p)] != ' ' &&
               s[static_cast<std::size_t>(p)] != '\n')
          ++p;
      } while (p < l && p < start + w && s[static_cast<std::size_t>(p)] != '\n');
      // The last word overran, so the row ends before it: at width 8, "hello world" stops at 5. A
      // single word longer than the row is cut at the width.
      if (p > start + w) p = word_start > start ? word_start : start + w;
      const int len = p - start;
      // A length of 5 in a width of 20 starts at column 7.
      const int x = center ? std::max(0, (w - len) / 2) : 0;
      b.MoveBuf(x, s.data() + start, colour, len);
      while (p < l && s[static_cast<std::size_t>(p)] == ' ') ++p;
      if (p < l && s[static_cast<std::size_t>(p)] == '\n') {
        center = false;
        ++p;
      }
    }
    WriteLine(0, y, w, 1, b);
  }
}
