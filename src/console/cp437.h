// Code page 437, the PC text screen's character set, as Unicode: every byte value has a glyph,
// the control codes included, so text drawn from files never reaches a terminal as a control code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The glyph's code point. 0x00 and 0xFF, blanks on the PC screen, are U+0020.
char32_t Cp437CodePoint(std::uint8_t b);

// The glyph in UTF-8, 1 to 3 bytes; the view stays valid for the whole program.
std::string_view Cp437Utf8(std::uint8_t b);

// A code point of the Basic Multilingual Plane in UTF-8, appended to out (other character sets'
// tables are built with it).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace console
