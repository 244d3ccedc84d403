// A Canvas as one self-contained HTML page that looks exactly like its PNG image: the image itself
// (a data: URI) with the picture's text laid over it, transparent, in a grid of the image's cells,
// so the text can still be selected, copied and searched. The SAUCE title and author go in the
// head. Every byte of the picture and the record is escaped.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "formats/base64.h"
#include "formats/canvas.h"
#include "formats/sauce.h"

namespace formats {

// png: the picture as WritePng draws it. Its size gives the cell size (the image's width and
// height over the picture's columns and rows).
std::string HtmlPage(const Canvas& canvas, const SauceRecord* sauce,
                     std::span<const std::uint8_t> png);

}  // namespace formats
