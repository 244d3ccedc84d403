/*
 * Resizes a canvas and gives it 24-bit colours on demand, keeping rgb either empty or exactly as
 * long as cells, so that one Index serves both.
 */
#include "formats/canvas.h"

#include <algorithm>

namespace formats {

void Canvas::Resize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  std::vector<std::uint8_t> resized(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2);
  for (std::size_t i = 0; i < resized.size(); i += 2) {
    resized[i] = ' ';
    resized[i + 1] = fill_attr;
  }
  // What lies inside both the old and the new size stays.
  const int keep_w = std::min(w, width);
  const int keep_h = std::min(h, height);
  for (int y = 0; y < keep_h; ++y) {
    // Index still counts with the old width here, while the destination offset uses the new one;
    // width may therefore change only after both copies.
    const auto from = cells.begin() + static_cast<std::ptrdiff_t>(Index(0, y));
    std::copy(from, from + 2 * keep_w, resized.begin() + static_cast<std::ptrdiff_t>(y) * w * 2);
  }
  cells = std::move(resized);
  if (!rgb.empty()) {
    std::vector<std::uint32_t> colours(
        static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2, kPaletteColour);
    for (int y = 0; y < keep_h; ++y) {
      const auto from = rgb.begin() + static_cast<std::ptrdiff_t>(Index(0, y));
      std::copy(from, from + 2 * keep_w, colours.begin() + static_cast<std::ptrdiff_t>(y) * w * 2);
    }
    rgb = std::move(colours);
  }
  width = w;
  height = h;
  // The -1 that stands for every row is below any h, so it survives.
  drawn_rows = std::min(drawn_rows, h);
}

void Canvas::SetRgb(int x, int y, std::uint32_t foreground, std::uint32_t background) {
  // Cells not yet given colours keep the attribute's. x and y must lie inside the picture, as
  // nothing checks them.
  if (rgb.empty()) rgb.assign(cells.size(), kPaletteColour);
  rgb[Index(x, y)] = foreground;
  rgb[Index(x, y) + 1] = background;
}

}  // namespace formats
