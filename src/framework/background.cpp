/*
 * Fills the view with one pattern character: Draw builds a single row and WriteLine repeats it
 * down the height, in the colour the palette maps.
 */
#include "framework/background.h"

#include <array>

namespace {
constexpr std::array<std::uint8_t, 1> kBackgroundPalette = {1};
}  // namespace

TBackground::TBackground(const TRect& bounds, std::uint8_t pattern)
    : TView(bounds), Pattern(pattern) {
  GrowMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, Pattern, static_cast<std::uint8_t>(GetColor(1)), Size.x);
  WriteLine(0, 0, Size.x, Size.y, b);
}

TPalette TBackground::GetPalette() const {
  return kBackgroundPalette;
}
