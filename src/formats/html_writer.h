// A Canvas as one self-contained HTML page: a <pre> of spans, one span per run of cells of the
// same attribute, the palette in the page's CSS, blink as a CSS animation, the SAUCE title and
// author in the head. Every byte of the picture and the record is escaped.
#pragma once

#include <string>

#include "formats/canvas.h"
#include "formats/sauce.h"

namespace formats {

std::string HtmlPage(const Canvas& canvas, const SauceRecord* sauce);

}  // namespace formats
