// What the terminal image writers (sixel_writer.h, kitty_writer.h, iterm_writer.h) draw: a window
// of a picture's cells at an integer zoom, as pixels, cut into tiles that stay under a terminal's
// largest image.
//
//   const formats::Rasterizer raster(canvas, formats::FontFor(canvas));
//   const formats::WindowPixels pixels(raster, {.column = 0, .row = top, .columns = 80,
//                                               .rows = 25, .zoom = 1});
//   for (const formats::ImageTile& tile : formats::SplitTiles(pixels.Width(), pixels.Height(),
//                                                             {1000, 1000, cell_w, cell_h}))
//     out += formats::SixelImage(pixels, tile);  // or KittyImage, ItermImage
//
// Each tile is one image of its own; where it goes on the screen (a cursor position before it)
// is the caller's business: the tiles' pixel offsets are whole multiples of the alignment asked
// for, so with the terminal's cell size there every tile starts at a cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/rasterizer.h"

namespace formats {

// A range of cell columns and rows of the picture, drawn zoom x zoom pixels for each pixel.
struct ImageWindow {
  int column = 0;
  int row = 0;
  int columns = 0;  // 0: to the picture's right edge
  int rows = 0;     // 0: to the picture's last row
  int zoom = 1;     // 1 to kMaxZoom
};

inline constexpr int kMaxZoom = 16;

// The largest image a terminal shows, in pixels (0: no limit), and the steps tiles are cut at
// (the terminal's cell size, so that each tile starts at a cell; 1: anywhere).
struct ImageLimits {
  int max_width = 0;
  int max_height = 0;
  int align_x = 1;
  int align_y = 1;
};

// A rectangle of the window's pixels: one image.
struct ImageTile {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The window's width x height pixels as tiles in reading order (row of tiles after row of tiles),
// none larger than the limits: every tile but the last of a row (column) is the largest multiple
// of the alignment that fits, or the limit itself when the alignment is larger than it. None
// for an empty window.
std::vector<ImageTile> SplitTiles(int width, int height, const ImageLimits& limits);

// Pixels a writer of terminal images reads, a row at a time: a window of a picture
// (WindowPixels), or any other (the browser's thumbnails).
class PixelRows {
 public:
  virtual ~PixelRows() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Some pixel has a colour of its own: only RgbRow gives the true colours; IndexRow then gives
  // the nearest of the palette.
  virtual bool TrueColour() const = 0;
  virtual const std::array<std::uint32_t, 16>& Palette() const = 0;
  // Pixel row y (0..Height() - 1), pixels x .. x + count - 1: a palette index (0..15) a byte.
  virtual void IndexRow(int y, int x, int count, std::uint8_t* out) const = 0;
  // The same pixels as red, green, blue bytes.
  virtual void RgbRow(int y, int x, int count, std::uint8_t* out) const = 0;
};

// Whether tile is a non-empty rectangle wholly inside pixels.
bool TileInside(const PixelRows& pixels, const ImageTile& tile);

// The pixels of a window of a picture, a pixel row at a time. The window is clamped to the
// picture (an empty picture or a window past its edge gives 0 x 0). Sequential rows are cheap: one
// cell row is rasterized and kept.
class WindowPixels : public PixelRows {
 public:
  // raster must outlive this.
  WindowPixels(const Rasterizer& raster, const ImageWindow& window);

  int Width() const override { return width_; }  // pixels, zoom included
  int Height() const override { return height_; }
  int Zoom() const { return zoom_; }
  // Some cell has a 24-bit colour: only RgbRow gives the true colours; IndexRow then gives the
  // cells' nearest palette colours.
  bool TrueColour() const override { return raster_.TrueColour(); }
  const std::array<std::uint32_t, 16>& Palette() const override { return raster_.Palette(); }

  void IndexRow(int y, int x, int count, std::uint8_t* out) const override;
  void RgbRow(int y, int x, int count, std::uint8_t* out) const override;

 private:
  // The picture's pixel row that window row y shows, rasterized (full picture width).
  const std::uint8_t* SourceRow(int y, bool rgb) const;

  const Rasterizer& raster_;
  int zoom_ = 1;
  int first_pixel_x_ = 0;  // the window's left edge in picture pixels
  int first_cell_row_ = 0;
  int width_ = 0;
  int height_ = 0;
  mutable int cached_cell_row_ = -1;
  mutable bool cached_rgb_ = false;
  mutable std::vector<std::uint8_t> cache_;
};

// An image's escape sequences wrapped for tmux's passthrough (ESC P tmux; ... ESC \\, every ESC
// inside doubled), for a tmux whose allow-passthrough is on.
std::string TmuxPassthrough(std::string_view sequences);

}  // namespace formats
