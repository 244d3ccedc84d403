#include "formats/png_writer.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/png_stream.h"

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

// A glyph row's 8 pixels as 4 bytes of nibble masks (0xF where the pixel is on), in the order
// they are stored: the first pixel in the high nibble.
std::array<std::uint32_t, 256> MakeNibbleMasks() {
  std::array<std::uint32_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::uint8_t bytes[4] = {};
    for (int px = 0; px < 8; ++px)
      if ((bits >> (7 - px)) & 1) bytes[px / 2] |= px % 2 == 0 ? 0xF0 : 0x0F;
    std::memcpy(&masks[bits], bytes, sizeof bytes);
  }
  return masks;
}

// Fills the 16 pixel rows of cell row y, a palette index a pixel, packed two to a byte.
void DrawCellRow(const Canvas& canvas, const Cp437Glyphs& glyphs, int y, int cell_width,
                 std::vector<std::uint8_t>& pixels, std::vector<png_bytep>& rows) {
  static const std::array<std::uint32_t, 256> kMasks = MakeNibbleMasks();
  const std::size_t stride = (static_cast<std::size_t>(canvas.width) * cell_width + 1) / 2;
  std::fill(pixels.begin(), pixels.end(), 0);
  for (int x = 0; x < canvas.width; ++x) {
    const std::uint8_t ch = canvas.Char(x, y), attr = canvas.Attr(x, y);
    const std::uint8_t fg = attr & 0x0F;
    const std::uint8_t bg = canvas.ice ? attr >> 4 : (attr >> 4) & 7;
    const GlyphRows& glyph = glyphs.rows[ch];
    if (cell_width == 8) {
      // Four whole bytes a cell row: a table lookup and a blend instead of pixel by pixel.
      const std::uint32_t fg_bytes = fg * 0x11111111u, bg_bytes = bg * 0x11111111u;
      for (int r = 0; r < 16; ++r) {
        const std::uint32_t mask = kMasks[glyph[static_cast<std::size_t>(r)]];
        const std::uint32_t cell = (fg_bytes & mask) | (bg_bytes & ~mask);
        std::memcpy(
            pixels.data() + static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(x) * 4,
            &cell, sizeof cell);
      }
      continue;
    }
    const bool extend = ch >= 0xC0 && ch <= 0xDF;
    for (int r = 0; r < 16; ++r) {
      std::uint8_t* line = pixels.data() + static_cast<std::size_t>(r) * stride;
      const unsigned bits = glyph[static_cast<std::size_t>(r)];
      for (int px = 0; px < cell_width; ++px) {
        const bool on = px < 8 ? (bits >> (7 - px)) & 1 : extend && (bits & 1);
        const std::uint8_t colour = on ? fg : bg;
        const std::size_t at = static_cast<std::size_t>(x) * cell_width + px;
        line[at / 2] |= (at % 2 == 0) ? colour << 4 : colour;
      }
    }
  }
  for (int r = 0; r < 16; ++r) rows[static_cast<std::size_t>(r)] = pixels.data() + r * stride;
}

// Everything libpng may jump out of; no object with a destructor lives in this frame.
bool Encode(png_structp png, png_infop info, const Canvas& canvas, const Cp437Glyphs& glyphs,
            int cell_width, std::vector<std::uint8_t>& pixels, std::vector<png_bytep>& rows,
            const png_color* palette) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width * cell_width),
               static_cast<png_uint_32>(canvas.height * 16), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  // Palette images compress best unfiltered; a fast level keeps a whole archive quick.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height; ++y) {
    DrawCellRow(canvas, glyphs, y, cell_width, pixels, rows);
    png_write_rows(png, rows.data(), 16);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool WritePng(const Canvas& canvas, const Cp437Glyphs& glyphs, std::FILE* out, std::string& error) {
  if (canvas.width <= 0 || canvas.height <= 0) {
    error = "the picture is empty";
    return false;
  }
  const int cell_width = canvas.letter_spacing == 9 ? 9 : 8;
  const auto& colours = canvas.palette ? *canvas.palette : kVgaPalette;
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(colours[i] >> 16);
    palette[i].green = static_cast<png_byte>(colours[i] >> 8);
    palette[i].blue = static_cast<png_byte>(colours[i]);
  }
  const std::size_t stride = (static_cast<std::size_t>(canvas.width) * cell_width + 1) / 2;
  std::vector<std::uint8_t> pixels(stride * 16);
  std::vector<png_bytep> rows(16);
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
  const bool ok = Encode(png, info, canvas, glyphs, cell_width, pixels, rows, palette);
  png_destroy_write_struct(&png, &info);
  if (ok && std::fflush(out) != 0)
    return error = std::string("cannot write: ") + std::strerror(errno), false;
  return ok;
}

}  // namespace formats
