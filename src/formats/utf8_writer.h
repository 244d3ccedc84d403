// A Canvas as text for a terminal or a file: every cell's code page 437 glyph in UTF-8, one line
// per row, its colours as SGR sequences. Pure: the text is returned, nothing is written.
#pragma once

#include <cstdint>
#include <string>

#include "formats/canvas.h"

namespace formats {

enum class ColourDepth {
  k16,   // SGR 30-37/90-97 and 40-47 (100-107 for iCE backgrounds): the terminal's own colours
  k256,  // the nearest of the 256-colour palette's fixed colours (16-255)
  kTrueColour,  // the exact colours, 24-bit
};

// Each row ends with SGR 0 and a line break, so every line starts from the terminal's default
// rendition and a pager shows any line alone right. Each cell change sends only the fields that
// differ (a blank sends only its background); blink is SGR 5 unless the canvas is iCE, where
// bit 7 is the bright half of the background. Trailing blanks on a black background are left
// out, and so are the rows of nothing else below the picture.
std::string Utf8Text(const Canvas& canvas, ColourDepth depth);

// The glyphs alone, trailing blanks and blank rows at the end trimmed, one line per row.
std::string PlainText(const Canvas& canvas);

// The fixed palette entry (16-255) nearest to rgb (0xRRGGBB), by squared distance.
int Nearest256(std::uint32_t rgb);

}  // namespace formats
