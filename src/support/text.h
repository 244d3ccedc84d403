// Text and number utilities on length-prefixed byte strings.
#pragma once

#include <cstdint>

#include "bytestring.h"
#include "profile.h"

// The lower-case form of one byte: Latin capitals and the Cyrillic capitals of code page 866
// (А to Я and Ё); every other byte comes back unchanged.
std::uint8_t LowerChar(std::uint8_t ch);

// A copy of text with every byte passed through LowerChar.
ByteString LowerStr(const ByteString& text);

// Reads text as digits of base (2 to 36) into a signed 32-bit number that wraps on overflow.
// Upper and lower case count alike; a byte that is no digit at all counts -1 in its place, and a
// letter beyond the base still counts its full value. An unusable base gives 0.
std::int32_t ParseNumber(const ByteString& text, std::uint8_t base);

// Removes count bytes from text starting at index (counted from 1); the run is cut short at the
// end of the text. A non-positive index or count, or an index past the end, changes nothing.
void DeleteChars(ByteString& text, profile::Int index, profile::Int count);
