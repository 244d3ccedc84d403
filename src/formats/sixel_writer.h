// A tile of a window of a picture as one sixel image (DEC's six-pixel bands, as xterm -ti vt340,
// mlterm, foot, WezTerm and Konsole draw them). Colour registers are defined only for the colours
// the tile uses, as percentages rounded to the nearest, so 0x55, 0xAA and 0xFF come back within
// 1; each band sends only the colours present in it, in runs. Background pixels are drawn like
// any other (the image is opaque), and nothing after the image moves the cursor further.
//
//   std::string bytes = formats::SixelImage(pixels, tile, {.colour_registers = 16});
//
// See image_window.h for the window and the tiles.
#pragma once

#include <string>

#include "formats/image_window.h"

namespace formats {

struct SixelOptions {
  // The registers the terminal has (XTSMGRAPHICS tells; a VT340 has 16). A palette picture needs
  // at most 16; a picture with 24-bit colours is drawn in its own colours when the tile has no
  // more of them than this, else in the cells' nearest palette colours.
  int colour_registers = 256;
};

// The image, from the DCS that starts it to the string terminator that ends it. Empty for an
// empty tile.
std::string SixelImage(const PixelRows& pixels, const ImageTile& tile,
                       const SixelOptions& options = {});

// A colour channel (0..255) as a sixel percentage (0..100), rounded to the nearest.
int SixelPercent(int channel);

}  // namespace formats
