/*
 * Paints one row of blanks in colour 1 of a six-entry palette, whose entries are looked up in turn
 * in the owner's palette.
 */
#include "framework/menu_bar.h"

#include <array>

namespace {
constexpr std::array<std::uint8_t, 6> kMenuPalette = {2, 3, 4, 5, 6, 7};
}  // namespace

TMenuBar::TMenuBar(const TRect& bounds) : TView(bounds) {
  GrowMode = gfGrowHiX;
}

void TMenuBar::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<std::uint8_t>(GetColor(1)), Size.x);
  WriteLine(0, 0, Size.x, 1, b);
}

TPalette TMenuBar::GetPalette() const {
  return kMenuPalette;
}
