// A Canvas as a PNG image through libpng: 8x16 pixels a cell (9x16 when the picture asks for
// 9-pixel letter spacing, the line-drawing glyphs 0xC0-0xDF repeating their eighth column into
// the ninth as a VGA does), a 16-colour palette image with the exact colours. Written a cell row
// at a time, so memory stays a row's pixels whatever the picture's height.
#pragma once

#include <cstdio>
#include <string>

#include "formats/bitmap_font.h"
#include "formats/canvas.h"

namespace formats {

// false with why in error when the image could not be written whole.
bool WritePng(const Canvas& canvas, const Cp437Glyphs& glyphs, std::FILE* out, std::string& error);

}  // namespace formats
