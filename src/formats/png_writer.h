// A Canvas as a PNG image through libpng, drawn by the rasterizer: cells the font's size (9 pixels
// wide with 9-pixel letter spacing). A 16-colour palette image with the exact colours, or an RGB
// image when cells carry 24-bit colours. Written a cell row at a time, so memory stays a row's
// pixels whatever the picture's height.
#pragma once

#include <cstdio>
#include <string>

#include "formats/canvas.h"
#include "formats/font.h"

namespace formats {

// replacement: drawn with in place of the built-in fonts (QUIRE_FONT), or null. false with why in
// error when the image could not be written whole.
bool WritePng(const Canvas& canvas, const Font* replacement, std::FILE* out, std::string& error);

}  // namespace formats
