// A Canvas as text for a terminal or a file: every cell's code page 437 glyph in UTF-8, one line
// per row, its colours as SGR sequences. Pure: the text is returned, nothing is written.
// Cells with 24-bit colours get them exactly in true colour, the nearest of 256 in 256 colours,
// and their attribute's (the nearest palette colours) in 16.
#pragma once

#include <cstdint>
#include <string>

#include "console/encoder.h"
#include "formats/canvas.h"

namespace formats {

// The colours go through the terminal's own encoder: one way of writing SGR for both.
using console::ColourDepth;
using console::Nearest256;

// Each row ends with SGR 0 and a line break, so every line starts from the terminal's default
// rendition and a pager shows any line alone right. Each cell change sends only the fields that
// differ (a blank sends only its background); blink is SGR 5 unless the canvas is iCE, where
// bit 7 is the bright half of the background. Trailing blanks on a black background are left
// out, and so are the rows of nothing else below the picture.
std::string Utf8Text(const Canvas& canvas, ColourDepth depth);

// The glyphs alone, trailing blanks and blank rows at the end trimmed, one line per row.
std::string PlainText(const Canvas& canvas);

}  // namespace formats
