// A tile of a window of a picture as one iTerm2 inline image (iTerm2, WezTerm, mintty): our PNG
// in base64 inside OSC 1337 File=, shown at its own size where the cursor is.
//
//   std::string bytes = formats::ItermImage(pixels, tile);
//
// See image_window.h for the window and the tiles.
#pragma once

#include <string>

#include "formats/image_window.h"

namespace formats {

// The image's escape sequence. Empty for an empty tile or one outside the window.
std::string ItermImage(const PixelRows& pixels, const ImageTile& tile);

}  // namespace formats
