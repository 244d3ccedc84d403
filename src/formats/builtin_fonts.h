// The fonts a picture is drawn with when the file carries none of its own, chosen by the font name
// SAUCE gives (TInfoS): the PC's VGA and EGA fonts and the Amiga fonts the scene drew with. Their
// bitmaps are data in font_bitmaps.cpp; scripts/font_bitmaps.py says where each comes from.
#pragma once

#include <string_view>

#include "formats/font.h"

namespace formats {

// The font SAUCE's name asks for ("IBM VGA50", "Amiga Topaz 2+", "IBM VGA 866"); IBM VGA 8x16 for
// an empty or unknown name. "IBM VGA" with a code page the reference renderer has a font for (737,
// 775, 850, 852, 855, 857, 860-863, 865, 866, 869) is that code page's 8x16 font; another code
// page, or one after another PC font's name ("IBM EGA 850"), keeps that font's code page 437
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
extern const char kIbmVga737[];
extern const char kIbmVga775[];
extern const char kIbmVga850[];
extern const char kIbmVga852[];
extern const char kIbmVga855[];
extern const char kIbmVga857[];
extern const char kIbmVga860[];
extern const char kIbmVga861[];
extern const char kIbmVga862[];
extern const char kIbmVga863[];
extern const char kIbmVga865[];
extern const char kIbmVga866[];
extern const char kIbmVga869[];
}  // namespace font_bitmaps

}  // namespace formats
