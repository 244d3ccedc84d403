/*
 * Builds one inline image sequence from a tile's PNG, or an empty string when encoding fails.
 */
#include "formats/iterm_writer.h"

#include <cstdint>
#include <vector>

#include "formats/base64.h"
#include "formats/png_writer.h"

namespace formats {

std::string ItermImage(const PixelRows& pixels, const ImageTile& tile) {
  std::vector<std::uint8_t> png;
  std::string error;
  if (!PngTileBytes(pixels, tile, png, error)) return {};
  // size counts the PNG's bytes before base64 lengthens them.
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ":" + Base64(png) + "\a";
}

}  // namespace formats
