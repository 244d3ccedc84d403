// The platform helpers: one interface, a form per profile.
#pragma once

#include <cstdint>

#include "bytestring.h"

// True exactly when the platform can read the attributes of name and it is not a directory.
// A NUL byte ends the name; the 16-bit form looks at no more than its first 79 bytes.
bool FileExists(const ByteString& name);

// Milliseconds; callers only use differences of two readings, taken modulo 2^32.
std::int32_t ClockMs();

// The program's first argument by the profile's rule (empty when there is none).
ByteString FirstArgument(int argc, const char* const* argv);
