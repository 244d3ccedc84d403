// A Canvas as a PNG image through libpng, drawn by the rasterizer: cells the font's size (9 pixels
// wide with 9-pixel letter spacing). A 16-colour palette image with the exact colours, or an RGB
// image when cells carry 24-bit colours. Written a cell row at a time, so memory stays a row's
// pixels whatever the picture's height.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/canvas.h"
#include "formats/font.h"
#include "formats/image_window.h"

namespace formats {

// replacement: drawn with in place of the built-in fonts (QUIRE_FONT), or null. false with why in
// error when the image could not be written whole.
bool WritePng(const Canvas& canvas, const Font* replacement, std::FILE* out, std::string& error);
// The same image in memory (for a page that carries it).
bool PngBytes(const Canvas& canvas, const Font* replacement, std::vector<std::uint8_t>& png,
              std::string& error);

// One tile of a window of the picture (see image_window.h), zoom included, as a PNG image of its
// own: palette or RGB as above. The tile must lie inside the window.
bool WritePngTile(const PixelRows& pixels, const ImageTile& tile, std::FILE* out,
                  std::string& error);
// The same image in memory.
bool PngTileBytes(const PixelRows& pixels, const ImageTile& tile, std::vector<std::uint8_t>& png,
                  std::string& error);

}  // namespace formats
