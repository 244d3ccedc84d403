#include "formats/terminal_picture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "formats/rasterizer.h"

namespace formats {
namespace {

constexpr std::string_view kSaveCursor = "\x1b\x37", kRestoreCursor = "\x1b\x38";

// The bytes that put one row of tiles (all of one top) on the screen.
std::string TileRow(const WindowPixels& pixels, const std::vector<ImageTile>& row,
                    const ImageLimits& limits, const TileEncoder& encode, int screen_columns) {
  if (row.empty()) return {};
  const int cell_w = std::max(limits.align_x, 1), cell_h = std::max(limits.align_y, 1);
  const int lines = (row.front().height + cell_h - 1) / cell_h;
  // Room first: line feeds scroll the screen as far as the images and the line below them need
  // (a terminal may put its cursor there after an image, scrolling when it is off the screen),
  // then back up to their top line, saved.
  std::string out = "\r";
  out.append(static_cast<std::size_t>(lines), '\n');
  out += "\x1b[" + std::to_string(lines) + "A";
  out += kSaveCursor;
  for (const ImageTile& tile : row) {
    const int column = tile.x / cell_w;
    if (screen_columns > 0 && column >= screen_columns) break;
    out += kRestoreCursor;
    if (column > 0) out += "\x1b[" + std::to_string(column) + "C";
    out += encode(pixels, tile);
  }
  // Below the row, at the start of the line.
  out += kRestoreCursor;
  out += "\x1b[" + std::to_string(lines) + "B\r";
  return out;
}

}  // namespace

bool WriteTerminalPicture(const Canvas& canvas, const Font* replacement, const ImageLimits& limits,
                          const TileEncoder& encode, std::FILE* out, std::string& error,
                          int screen_columns) {
  if (canvas.width <= 0 || canvas.height <= 0) {
    error = "the picture is empty";
    return false;
  }
  const Rasterizer raster(canvas, FontFor(canvas, replacement));
  const WindowPixels pixels(raster, {});
  ImageLimits cut = limits;
  if (cut.align_x <= 0 || cut.align_y <= 0) {
    cut.align_x = raster.CellWidth();
    cut.align_y = raster.CellHeight();
  }
  const std::vector<ImageTile> tiles = SplitTiles(pixels.Width(), pixels.Height(), cut);
  for (std::size_t first = 0; first < tiles.size();) {
    std::size_t end = first;
    while (end < tiles.size() && tiles[end].y == tiles[first].y) ++end;
    const std::string bytes =
        TileRow(pixels,
                std::vector<ImageTile>(tiles.begin() + static_cast<std::ptrdiff_t>(first),
                                       tiles.begin() + static_cast<std::ptrdiff_t>(end)),
                cut, encode, screen_columns);
    // A row at a time, so memory stays one row of images whatever the picture's height.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
      return error = std::string("cannot write: ") + std::strerror(errno), false;
    first = end;
  }
  if (std::fflush(out) != 0)
    return error = std::string("cannot write: ") + std::strerror(errno), false;
  return true;
}

}  // namespace formats
