// Pictures as the terminal's images: a canvas's pixels exactly as the rasterizer draws them (its
// own font, palette, 24-bit colours and iCE) at a whole-number zoom, or any other pixels (the
// thumbnails), encoded a strip at a time by the formats' writers for the terminal's protocol.
#pragma once

#include <memory>
#include <string>

#include "console/image_layer.h"
#include "formats/canvas.h"
#include "formats/image_window.h"
#include "formats/rasterizer.h"

namespace browse {

// The zoom at which a cell of the picture fills as much of a terminal cell as it can without
// passing it: 2 where the terminal's cells are twice the font's, never below 1 (then the picture
// is shown 1:1, larger than the cells).
int PixelZoom(const formats::Canvas& canvas, const console::GraphicsSupport& graphics);

// A whole canvas's pixels at a zoom.
class CanvasPixels : public formats::PixelRows {
 public:
  // ice: attribute bit 7 as a bright background (the view's choice, not necessarily the file's).
  CanvasPixels(std::shared_ptr<const formats::Canvas> canvas, bool ice, int zoom);

  int Width() const override { return pixels_.Width(); }
  int Height() const override { return pixels_.Height(); }
  bool TrueColour() const override { return pixels_.TrueColour(); }
  const std::array<std::uint32_t, 16>& Palette() const override { return pixels_.Palette(); }
  void IndexRow(int y, int x, int count, std::uint8_t* out) const override {
    pixels_.IndexRow(y, x, count, out);
  }
  void RgbRow(int y, int x, int count, std::uint8_t* out) const override {
    pixels_.RgbRow(y, x, count, out);
  }
  int Zoom() const { return pixels_.Zoom(); }
  // The picture's cell in pixels, zoom included.
  int CellWidth() const { return raster_.CellWidth() * Zoom(); }
  int CellHeight() const { return raster_.CellHeight() * Zoom(); }

 private:
  std::shared_ptr<const formats::Canvas> canvas_;
  formats::Rasterizer raster_;
  formats::WindowPixels pixels_;
};

// Pixels as the terminal's image, in the protocol it was found to speak.
class PixelSource : public console::ImageSource {
 public:
  // graphics: what the terminal draws (its colour registers, tmux's passthrough).
  PixelSource(std::shared_ptr<const formats::PixelRows> pixels,
              const console::GraphicsSupport& graphics);

  int Width() const override { return pixels_->Width(); }
  int Height() const override { return pixels_->Height(); }
  void Encode(console::ImageProtocol protocol, int x, int y, int w, int h, std::uint32_t id,
              std::string& out) const override;

 private:
  std::shared_ptr<const formats::PixelRows> pixels_;
  int colour_registers_;
  bool passthrough_;
};

}  // namespace browse
