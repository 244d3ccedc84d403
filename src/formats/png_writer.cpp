/*
 * Encodes a canvas, or one tile of a larger picture, as a PNG into a FILE or a byte vector. Each
 * writer describes its image as an ImageRows whose fill draws one band into a buffer that the row
 * pointers refer to. WriteImage sets libpng up, and Encode alternates between filling that buffer
 * and writing it out. The in-memory forms run the same writers on a memory stream. On failure the
 * result is false with a message in error, and a FILE may already hold part of the image.
 */
#include "formats/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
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
  // libpng requires its error handler not to return. The jump lands at the setjmp in Encode, so
  // the message has to be stored before it.
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The image's shape and where its rows come from: band after band of band_rows rows.
struct ImageRows {
  std::size_t width = 0, height = 0;
  bool rgb = false;
  const std::array<std::uint32_t, 16>* palette = nullptr;
  int band_rows = 1;
  // Draws the given band into the buffer behind the rows handed to Encode, replacing the band
  // before it.
  std::function<void(int band)> fill;
};

// Everything libpng may jump out of; no object with a destructor lives in this frame.
bool Encode(png_structp png, png_infop info, const ImageRows& image, std::vector<png_bytep>& rows) {
  // Reached a second time when OnError jumps. The row buffers belong to the callers, so they are
  // still released normally after this return.
  if (setjmp(png_jmpbuf(png))) return false;
  // A palette image has 4 bits a pixel, two pixels a byte with the first in the high nibble, and
  // the fill must deliver its rows in that layout.
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), image.rgb ? 8 : 4,
               image.rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (std::size_t i = 0; i < 16; ++i) {
    // Entries are 0xRRGGBB: 0xAA5500 splits into red 0xAA, green 0x55 and blue 0x00, as the casts
    // drop the higher bits.
    palette[i].red = static_cast<png_byte>((*image.palette)[i] >> 16);
    palette[i].green = static_cast<png_byte>((*image.palette)[i] >> 8);
    palette[i].blue = static_cast<png_byte>((*image.palette)[i]);
  }
  if (!image.rgb) png_set_PLTE(png, info, palette, 16);
  // Cells repeat whole, which deflate finds unfiltered; a fast level keeps a whole archive quick.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  // The height must be a multiple of band_rows, or the division would drop the last rows: 400 rows
  // in bands of 16 make 25 bands. Tiles use bands of one row.
  const std::size_t bands = image.height / static_cast<std::size_t>(image.band_rows);
  for (std::size_t band = 0; band < bands; ++band) {
    image.fill(static_cast<int>(band));
    png_write_rows(png, rows.data(), static_cast<png_uint_32>(image.band_rows));
  }
  png_write_end(png, info);
  return true;
}

bool WriteImage(const ImageRows& image, std::vector<png_bytep>& rows, std::FILE* out,
                std::string& error) {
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
  // Declared here and not in Encode because libpng keeps a pointer to it while png is in use.
  PngStream stream{out};
  SetPngStream(png, stream);
  const bool ok = Encode(png, info, image, rows);
  png_destroy_write_struct(&png, &info);
  // The last bytes may still sit in the FILE's buffer, so a full disk can show up only at this
  // flush.
  if (ok && std::fflush(out) != 0)
    return error = std::string("cannot write: ") + std::strerror(errno), false;
  return ok;
}

// What write puts in a stream, as bytes in memory.
bool InMemory(const std::function<bool(std::FILE*)>& write, std::vector<std::uint8_t>& bytes,
              std::string& error) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&data, &size);
  if (memory == nullptr) return error = std::strerror(errno), false;
  const bool ok = write(memory);
  // The stream sets data and size when it is flushed or closed, so the bytes are copied only after
  // this. The buffer is freed on failure as well.
  const bool closed = std::fclose(memory) == 0;
  if (ok && closed) bytes.assign(data, data + size);
  std::free(data);
  if (ok && !closed) error = "out of memory";
  return ok && closed;
}

}  // namespace

bool WritePng(const Canvas& canvas, const Font* replacement, std::FILE* out, std::string& error) {
  if (canvas.width <= 0 || canvas.height <= 0) {
    error = "the picture is empty";
    return false;
  }
  const Rasterizer raster(canvas, FontFor(canvas, replacement));
  // A quarter of the 32-bit range keeps the three bytes a pixel of an RGB row within 32 bits and
  // both sides below PNG's own bound.
  if (raster.PixelWidth() > std::numeric_limits<std::uint32_t>::max() / 4 ||
      raster.PixelHeight() > std::numeric_limits<std::uint32_t>::max() / 4) {
    error = "the picture is too large for a PNG image";
    return false;
  }
  const std::size_t stride = raster.TrueColour() ? 3 * raster.PixelWidth() : raster.PackedStride();
  const auto height = static_cast<std::size_t>(raster.CellHeight());
  std::vector<std::uint8_t> pixels(stride * height);
  std::vector<png_bytep> rows(height);
  // The pointers are set once and serve every band, so pixels must not be resized after this.
  for (std::size_t r = 0; r < height; ++r) rows[r] = pixels.data() + r * stride;
  ImageRows image{raster.PixelWidth(),
                  raster.PixelHeight(),
                  raster.TrueColour(),
                  &raster.Palette(),
                  raster.CellHeight(),
                  [&](int y) {
                    if (raster.TrueColour())
                      raster.RgbRows(y, pixels);
                    else
                      raster.PackedRows(y, pixels);
                  }};
  return WriteImage(image, rows, out, error);
}

bool WritePngTile(const PixelRows& pixels, const ImageTile& tile, std::FILE* out,
                  std::string& error) {
  if (!TileInside(pixels, tile)) {
    error = "the tile is not inside the picture";
    return false;
  }
  const bool rgb = pixels.TrueColour();
  const auto width = static_cast<std::size_t>(tile.width);
  // The packed size rounds up: five pixels take three bytes, with the last low nibble left at
  // zero.
  std::vector<std::uint8_t> row(3 * width), packed(rgb ? 0 : (width + 1) / 2);
  std::vector<png_bytep> rows{rgb ? row.data() : packed.data()};
  ImageRows image{
      width, static_cast<std::size_t>(tile.height), rgb, &pixels.Palette(), 1, [&](int y) {
        if (rgb) return pixels.RgbRow(tile.y + y, tile.x, tile.width, row.data());
        pixels.IndexRow(tile.y + y, tile.x, tile.width, row.data());
        // Pixels are ORed in below, so the nibbles of the row before must go first. Indexes 1, 15
        // and 4 pack to 0x1F 0x40.
        std::fill(packed.begin(), packed.end(), 0);
        for (std::size_t x = 0; x < width; ++x)
          packed[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? row[x] << 4 : row[x]);
      }};
  return WriteImage(image, rows, out, error);
}

bool PngBytes(const Canvas& canvas, const Font* replacement, std::vector<std::uint8_t>& png,
              std::string& error) {
  return InMemory([&](std::FILE* memory) { return WritePng(canvas, replacement, memory, error); },
                  png, error);
}

bool PngTileBytes(const PixelRows& pixels, const ImageTile& tile, std::vector<std::uint8_t>& png,
                  std::string& error) {
  return InMemory([&](std::FILE* memory) { return WritePngTile(pixels, tile, memory, error); }, png,
                  error);
}

}  // namespace formats
