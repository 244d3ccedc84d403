// A modal box with a text and buttons, centred on the desktop: answers the command of the
// button that closed it (cmCancel on Esc).
#pragma once

#include <cstdint>

#include "framework/geometry.h"
#include "support/bytestring.h"

std::uint16_t MessageBox(const ByteString& text, std::uint16_t options);
std::uint16_t MessageBoxRect(const TRect& bounds, const ByteString& text, std::uint16_t options);
