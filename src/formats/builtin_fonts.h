// The fonts a picture is drawn with when the file carries none of its own, chosen by the font name
// SAUCE gives (TInfoS): the PC's VGA and EGA fonts and the Amiga fonts the scene drew with. Their
// bitmaps are data in font_bitmaps.cpp; scripts/font_bitmaps.py says where each comes from.
#pragma once

#include <string_view>

#include "formats/font.h"

namespace formats {

// The font SAUCE's name asks for ("IBM VGA50", "Amiga Topaz 2+"); IBM VGA 8x16 for an empty or
// unknown name. A code page after a PC font's name ("IBM VGA 850") keeps that font's code page 437
// glyphs.
const Font& BuiltinFont(std::string_view sauce_name);

// Whether the name is one of the Amiga fonts, whose pieces use the Amiga's ISO 8859-1 character
// set rather than code page 437.
bool IsAmigaFont(std::string_view sauce_name);

namespace font_bitmaps {
// A glyph after another, 256 of them, a hex byte a pixel row.
extern const char kIbmVga[];
extern const char kIbmVga50[];
extern const char kIbmEga[];
extern const char kTopaz1[];
extern const char kTopaz1Plus[];
extern const char kTopaz2[];
extern const char kTopaz2Plus[];
extern const char kMicroKnight[];
extern const char kMicroKnightPlus[];
extern const char kMosoul[];
extern const char kPotNoodle[];
}  // namespace font_bitmaps

}  // namespace formats
