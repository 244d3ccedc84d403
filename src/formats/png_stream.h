// Where libpng's output goes: a stream, with the reason when a write fails (libpng's own output
// says only "Write Error"), and an image as tall and wide as the format holds (libpng refuses
// more than a million pixels a side unless told).
#pragma once

#include <png.h>

#include <cstdio>

namespace formats {

struct PngStream {
  std::FILE* out = nullptr;
  char reason[160] = {};  // the message libpng's error handler is given
};

// Sends png's output to stream.out; stream must outlive the writing.
void SetPngStream(png_structp png, PngStream& stream);

}  // namespace formats
