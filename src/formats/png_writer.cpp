#include "formats/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "formats/png_stream.h"
#include "formats/rasterizer.h"

namespace formats {
namespace {

struct ErrorSink {
  std::string* error;
};

void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  *sink->error = message;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Everything libpng may jump out of; no object with a destructor lives in this frame.
bool Encode(png_structp png, png_infop info, const Rasterizer& raster, int cell_rows,
            std::vector<std::uint8_t>& pixels, std::vector<png_bytep>& rows,
            const png_color* palette) {
  if (setjmp(png_jmpbuf(png))) return false;
  const bool rgb = raster.TrueColour();
  png_set_IHDR(png, info, static_cast<png_uint_32>(raster.PixelWidth()),
               static_cast<png_uint_32>(raster.PixelHeight()), rgb ? 8 : 4,
               rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!rgb) png_set_PLTE(png, info, palette, 16);
  // Cells repeat whole, which deflate finds unfiltered; a fast level keeps a whole archive quick.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  const int height = raster.CellHeight();
  for (int y = 0; y < cell_rows; ++y) {
    if (rgb)
      raster.RgbRows(y, pixels);
    else
      raster.PackedRows(y, pixels);
    png_write_rows(png, rows.data(), static_cast<png_uint_32>(height));
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool WritePng(const Canvas& canvas, const Font* replacement, std::FILE* out, std::string& error) {
  if (canvas.width <= 0 || canvas.height <= 0) {
    error = "the picture is empty";
    return false;
  }
  const Rasterizer raster(canvas, FontFor(canvas, replacement));
  if (raster.PixelWidth() > std::numeric_limits<std::uint32_t>::max() / 4 ||
      raster.PixelHeight() > std::numeric_limits<std::uint32_t>::max() / 4) {
    error = "the picture is too large for a PNG image";
    return false;
  }
  png_color palette[16];
  for (std::size_t i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(raster.Palette()[i] >> 16);
    palette[i].green = static_cast<png_byte>(raster.Palette()[i] >> 8);
    palette[i].blue = static_cast<png_byte>(raster.Palette()[i]);
  }
  const std::size_t stride = raster.TrueColour() ? 3 * raster.PixelWidth() : raster.PackedStride();
  const auto height = static_cast<std::size_t>(raster.CellHeight());
  std::vector<std::uint8_t> pixels(stride * height);
  std::vector<png_bytep> rows(height);
  for (std::size_t r = 0; r < height; ++r) rows[r] = pixels.data() + r * stride;
  ErrorSink sink{&error};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  PngStream stream{out};
  SetPngStream(png, stream);
  const bool ok = Encode(png, info, raster, canvas.height, pixels, rows, palette);
  png_destroy_write_struct(&png, &info);
  if (ok && std::fflush(out) != 0)
    return error = std::string("cannot write: ") + std::strerror(errno), false;
  return ok;
}

}  // namespace formats
