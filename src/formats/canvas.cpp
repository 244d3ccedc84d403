/*
 * Resizes a picture by filling a blank buffer of the new size, copying the shared top-left
 * rectangle into it and swapping it in.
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
    const auto from = cells.begin() + static_cast<std::ptrdiff_t>(Index(0, y));
    std::copy(from, from + 2 * keep_w, resized.begin() + static_cast<std::ptrdiff_t>(y) * w * 2);
  }
  // width changes only after the copy, because Index above still counts in the old row length.
  cells = std::move(resized);
  width = w;
  height = h;
  // The -1 for every row is below any h and so survives.
  drawn_rows = std::min(drawn_rows, h);
}

}  // namespace formats
