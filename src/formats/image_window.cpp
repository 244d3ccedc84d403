/*
 * Cuts a pixel area into tiles and serves a zoomed window of a rasterized picture one pixel row at
 * a time. The constructor clamps the window once; the row readers then map window pixels to
 * picture pixels by dividing by the zoom, with no bounds checks of their own. They share a cache
 * of one cell row in one pixel format, so reading downwards in one format rasterizes each cell row
 * once. Const reads change that cache, so threads must not share an object without locking.
 */
#include "formats/image_window.h"

#include <algorithm>

namespace formats {
namespace {

// The longest side of a tile under limit, a multiple of align where one fits.
int TileStep(int size, int limit, int align) {
  if (limit <= 0 || limit >= size) return size;
  // Rounds down: limit 500 and align 8 give 62 * 8 = 496, so a 640 pixel side becomes tiles of 496
  // and 144. An align above the limit would round to 0 and SplitTiles would never advance.
  if (align > 1 && align <= limit) return limit / align * align;
  return limit;
}

}  // namespace

std::vector<ImageTile> SplitTiles(int width, int height, const ImageLimits& limits) {
  std::vector<ImageTile> tiles;
  if (width <= 0 || height <= 0) return tiles;
  const int step_x = TileStep(width, limits.max_width, limits.align_x);
  const int step_y = TileStep(height, limits.max_height, limits.align_y);
  for (int y = 0; y < height; y += step_y)
    for (int x = 0; x < width; x += step_x)
      tiles.push_back({x, y, std::min(step_x, width - x), std::min(step_y, height - y)});
  return tiles;
}

WindowPixels::WindowPixels(const Rasterizer& raster, const ImageWindow& window)
    : raster_(raster), zoom_(std::clamp(window.zoom, 1, kMaxZoom)) {
  const int cell_w = raster.CellWidth(), cell_h = raster.CellHeight();
  const int picture_columns =
      static_cast<int>(raster.PixelWidth() / static_cast<std::size_t>(cell_w));
  const int picture_rows =
      static_cast<int>(raster.PixelHeight() / static_cast<std::size_t>(cell_h));
  // The origin is clamped first so that picture_columns - column cannot be negative and is a valid
  // upper bound below.
  const int column = std::clamp(window.column, 0, picture_columns);
  const int row = std::clamp(window.row, 0, picture_rows);
  int columns = window.columns <= 0 ? picture_columns - column : window.columns;
  int rows = window.rows <= 0 ? picture_rows - row : window.rows;
  columns = std::clamp(columns, 0, picture_columns - column);
  rows = std::clamp(rows, 0, picture_rows - row);
  // Both sizes keep their initial 0 here, even when only one side is empty.
  if (columns == 0 || rows == 0) return;
  first_pixel_x_ = column * cell_w;
  first_cell_row_ = row;
  width_ = columns * cell_w * zoom_;
  height_ = rows * cell_h * zoom_;
}

const std::uint8_t* WindowPixels::SourceRow(int y, bool rgb) const {
  const int cell_h = raster_.CellHeight();
  const int picture_y = y / zoom_;
  const int cell_row = first_cell_row_ + picture_y / cell_h;
  const std::size_t stride = rgb ? 3 * raster_.PixelWidth() : raster_.PackedStride();
  // A change of format redraws too, since the stride differs. The returned pointer is good only
  // until the next redraw.
  if (cell_row != cached_cell_row_ || rgb != cached_rgb_) {
    cache_.resize(stride * static_cast<std::size_t>(cell_h));
    if (rgb)
      raster_.RgbRows(cell_row, cache_);
    else
      raster_.PackedRows(cell_row, cache_);
    cached_cell_row_ = cell_row;
    cached_rgb_ = rgb;
  }
  return cache_.data() + static_cast<std::size_t>(picture_y % cell_h) * stride;
}

void WindowPixels::IndexRow(int y, int x, int count, std::uint8_t* out) const {
  const std::uint8_t* row = SourceRow(y, false);
  if (zoom_ == 1) {  // the common case, without a division a pixel
    for (int i = 0, px = first_pixel_x_ + x; i < count; ++i, ++px)
      out[i] = px % 2 == 0 ? row[px / 2] >> 4 : row[px / 2] & 0x0F;
    return;
  }
  for (int i = 0; i < count; ++i) {
    // With zoom 2 and first_pixel_x_ 8, x + i = 3 gives px 9: the low half of byte 4.
    const int px = first_pixel_x_ + (x + i) / zoom_;
    const std::uint8_t pair = row[px / 2];
    out[i] = px % 2 == 0 ? pair >> 4 : pair & 0x0F;
  }
}

void WindowPixels::RgbRow(int y, int x, int count, std::uint8_t* out) const {
  if (!TrueColour()) {
    // Palette pixels: the indices, then their colours in place from the right, so one buffer does.
    IndexRow(y, x, count, out);
    // Pixel i is written from 3 * i up, never below i, so going down overwrites only indices
    // already read.
    for (int i = count - 1; i >= 0; --i) {
      const std::uint32_t colour = Palette()[out[i]];
      out[3 * i] = static_cast<std::uint8_t>(colour >> 16);
      out[3 * i + 1] = static_cast<std::uint8_t>(colour >> 8);
      out[3 * i + 2] = static_cast<std::uint8_t>(colour);
    }
    return;
  }
  const std::uint8_t* row = SourceRow(y, true);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* at = row + 3 * static_cast<std::size_t>(first_pixel_x_ + (x + i) / zoom_);
    std::copy(at, at + 3, out + 3 * i);
  }
}

bool TileInside(const PixelRows& pixels, const ImageTile& tile) {
  return tile.width > 0 && tile.height > 0 && tile.x >= 0 && tile.y >= 0 &&
         tile.x + tile.width <= pixels.Width() && tile.y + tile.height <= pixels.Height();
}

std::string TmuxPassthrough(std::string_view sequences) {
  std::string out = "\x1bPtmux;";
  out.reserve(sequences.size() + 16);
  for (const char c : sequences) {
    // Only inner ESCs are doubled; the closing one below stays single because it ends the wrapper
    // itself.
    if (c == '\x1b') out += '\x1b';
    out += c;
  }
  out += "\x1b\\";
  return out;
}

}  // namespace formats
