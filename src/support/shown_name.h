// A file name or an option's value fit for a message on a terminal: no byte of it may act as a
// control code there. C0 controls and DEL, the C1 controls (as UTF-8, C2 80 to C2 9F) and every
// byte that is not part of well-formed UTF-8 (a raw 0x9B is a CSI to some terminals) become \xNN;
// the rest stays as it is, so readable names stay readable.
#pragma once

#include <string>
#include <string_view>

std::string ShownName(std::string_view name);

// The length (2 to 4) of the well-formed UTF-8 sequence at s[i], and its code point; 0 where the
// bytes there are not one (overlong forms and surrogates included).
std::size_t Utf8Sequence(std::string_view s, std::size_t i, char32_t* code_point = nullptr);
