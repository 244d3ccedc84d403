// A whole picture for a terminal, in images that each stay under the terminal's limit: the tiles
// of image_window.h row after row, each row of tiles given room first (line feeds, for its lines
// and the one below, so the screen scrolls before an image is drawn, never during or after one)
// and each tile put at its cell from a saved cursor position, so the bytes mean the same whatever
// a terminal does with its cursor after an image. The cursor ends at the start of the line below
// the picture.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "formats/canvas.h"
#include "formats/font.h"
#include "formats/image_window.h"

namespace formats {

// One tile as the terminal's image (SixelImage, KittyImage, ItermImage).
using TileEncoder = std::function<std::string(const WindowPixels&, const ImageTile&)>;

// limits: the terminal's largest image (the caller keeps it under the screen's height, so a
// row of tiles never scrolls its own top away), and its cell size as the alignment (a tile's
// room is counted in those cells; 0: the picture's own cell size, a guess for a terminal not
// asked). screen_columns: tiles that would start past the screen's right edge, which a terminal
// can only pile up at its last column, are left out (0: the width is not known, all go). false
// with why in error when a write failed.
bool WriteTerminalPicture(const Canvas& canvas, const Font* replacement, const ImageLimits& limits,
                          const TileEncoder& encode, std::FILE* out, std::string& error,
                          int screen_columns = 0);

}  // namespace formats
