// The fields of a SAUCE record as lines of text for --info: the record's code page 437 text shown
// as UTF-8 glyphs, so no byte of it reaches a terminal as a control code.
#pragma once

#include <string>

#include "formats/sauce.h"

namespace formats {

// "Title: ...\n" and so on, one field a line; "no SAUCE record\n" without one.
std::string SauceInfo(const SauceRecord* sauce);

}  // namespace formats
