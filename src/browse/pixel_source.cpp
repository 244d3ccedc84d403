#include "browse/pixel_source.h"

#include <algorithm>
#include <utility>

#include "formats/iterm_writer.h"
#include "formats/kitty_writer.h"
#include "formats/sixel_writer.h"

namespace browse {
namespace {

// The canvas drawn in the iCE mode asked for: a copy only when it differs from the file's.
std::shared_ptr<const formats::Canvas> InIce(std::shared_ptr<const formats::Canvas> canvas,
                                             bool ice) {
  if (!canvas || canvas->ice == ice) return canvas;
  auto copy = std::make_shared<formats::Canvas>(*canvas);
  copy->ice = ice;
  return copy;
}

}  // namespace

int PixelZoom(const formats::Canvas& canvas, const console::GraphicsSupport& graphics) {
  const formats::Font& font = formats::FontFor(canvas);
  const int cw = canvas.letter_spacing == 9 ? 9 : 8;
  const int fh = std::max(1, font.height);
  const int zoom = std::min(graphics.cell_width / cw, graphics.cell_height / fh);
  return std::clamp(zoom, 1, formats::kMaxZoom);
}

CanvasPixels::CanvasPixels(std::shared_ptr<const formats::Canvas> canvas, bool ice, int zoom)
    : canvas_(InIce(std::move(canvas), ice)),
      raster_(*canvas_, formats::FontFor(*canvas_)),
      pixels_(raster_, formats::ImageWindow{.column = 0,
                                            .row = 0,
                                            .columns = 0,
                                            .rows = 0,
                                            .zoom = std::clamp(zoom, 1, formats::kMaxZoom)}) {}

PixelSource::PixelSource(std::shared_ptr<const formats::PixelRows> pixels,
                         const console::GraphicsSupport& graphics)
    : pixels_(std::move(pixels)),
      colour_registers_(graphics.colour_registers > 0 ? graphics.colour_registers : 256),
      passthrough_(graphics.tmux_passthrough) {}

void PixelSource::Encode(console::ImageProtocol protocol, int x, int y, int w, int h,
                         std::uint32_t id, std::string& out) const {
  const formats::ImageTile tile{.x = x, .y = y, .width = w, .height = h};
  std::string image;
  switch (protocol) {
    case console::ImageProtocol::kSixel:
      image = formats::SixelImage(*pixels_, tile, {.colour_registers = colour_registers_});
      break;
    case console::ImageProtocol::kKitty:
      image = formats::KittyImage(*pixels_, tile, {.image_id = id, .keep_cursor = true});
      break;
    case console::ImageProtocol::kIterm:
      image = formats::ItermImage(*pixels_, tile);
      break;
    case console::ImageProtocol::kNone:
      break;
  }
  // Inside tmux the image goes through to the terminal outside.
  out += passthrough_ ? formats::TmuxPassthrough(image) : image;
}

}  // namespace browse
