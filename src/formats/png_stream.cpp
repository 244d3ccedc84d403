/*
 * Sends libpng's output to a FILE and turns a failed write into an error that names the system's
 * reason. SetPngStream installs the callbacks, which get the PngStream back through libpng's io
 * pointer.
 */
#include "formats/png_stream.h"

#include <cerrno>
#include <cstring>

namespace formats {
namespace {

// PNG's own bound for a side: 2^31 - 1 pixels.
constexpr png_uint_32 kMostPixelsASide = 0x7FFFFFFF;

[[noreturn]] void Fail(png_structp png, PngStream& stream) {
  // The text is kept in the stream's own array because png_error does not return: a std::string
  // here would never be destroyed.
  std::snprintf(stream.reason, sizeof stream.reason, "cannot write: %s", std::strerror(errno));
  png_error(png, stream.reason);
}

void Write(png_structp png, png_bytep data, png_size_t size) {
  auto& stream = *static_cast<PngStream*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, size, stream.out) != size) Fail(png, stream);
}

void Flush(png_structp png) {
  auto& stream = *static_cast<PngStream*>(png_get_io_ptr(png));
  if (std::fflush(stream.out) != 0) Fail(png, stream);
}

}  // namespace

void SetPngStream(png_structp png, PngStream& stream) {
  png_set_write_fn(png, &stream, Write, Flush);
  png_set_user_limits(png, kMostPixelsASide, kMostPixelsASide);
}

}  // namespace formats
