// How a file name becomes a name the host system can use.
#pragma once

#include <string>

#include "bytestring.h"

// The name up to its first NUL byte, and no longer than the profile's file-name limit.
std::string HostFileName(const ByteString& name);
