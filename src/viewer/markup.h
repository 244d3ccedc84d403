// The colour-markup writer: text with colour codes, hexadecimal digits between two "~" markers,
// written at the console's cursor.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "support/bytestring.h"

inline constexpr std::uint8_t MarkupMarker = 0x7E;  // "~"

// Writes text to the console: plain runs in the attribute in force, "~~" as one marker, "~hex~"
// sets the attribute to the number's low 8 bits ("~~" where a code starts is an empty code, 0),
// and a marker without a closing one is dropped and sets attribute 0. The console's attribute is
// put back afterwards, whatever the text held.
void WriteColourMarkup(console::Console& console, const ByteString& text);
