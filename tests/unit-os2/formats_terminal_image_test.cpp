// The terminal image writers against the PNG writer's pixels: our sixel decoded by libsixel
// (within 1 a channel: sixel colours are percentages), kitty's chunks and payloads, iTerm2's
// inline image, windows of the picture at a zoom and the tiles under a terminal's limit.
#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas_fixture.h"
#include "decoded_png.h"
#include "formats/builtin_fonts.h"
#include "formats/image_window.h"
#include "formats/iterm_writer.h"
#include "formats/kitty_writer.h"
#include "formats/png_writer.h"
#include "formats/rasterizer.h"
#include "formats/sixel_writer.h"
#include "formats/terminal_picture.h"

namespace formats {
namespace {

Image Reference(const Canvas& canvas) {
  const Rasterizer raster(canvas, FontFor(canvas));
  const WindowPixels pixels(raster, {});
  std::vector<std::uint8_t> png;
  std::string error;
  EXPECT_TRUE(PngTileBytes(pixels, {0, 0, pixels.Width(), pixels.Height()}, png, error)) << error;
  return DecodePng(png);
}

// Our sixel as libsixel's decoder reads it.
Image DecodeSixel(const std::string& sixel) {
  Image out;
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int colours = 0;
  std::string bytes = sixel;
  const SIXELSTATUS status = sixel_decode_raw(reinterpret_cast<unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &pixels, &out.width,
                                              &out.height, &palette, &colours, nullptr);
  if (SIXEL_FAILED(status)) {
    ADD_FAILURE() << "libsixel cannot decode it: " << sixel_helper_format_error(status);
    return {};
  }
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(out.width) * out.height; ++i)
    for (int c = 0; c < 3; ++c) out.rgb[3 * i + c] = palette[3 * pixels[i] + c];
  std::free(pixels);
  std::free(palette);
  return out;
}

int Channel(std::uint32_t colour, int shift) {
  return static_cast<int>(colour >> shift & 0xFF);
}

// How many pixels of got (at its origin) differ from want's at (x0, y0) by more than tolerance in
// a channel; the first one named in where.
int Differences(const Image& got, const Image& want, int x0, int y0, int zoom, int tolerance,
                std::string& where) {
  int bad = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      const std::uint32_t a = got.At(x, y), b = want.At(x0 + x / zoom, y0 + y / zoom);
      for (const int shift : {16, 8, 0})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) {
          if (bad++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "(%d, %d): %06x against %06x", x, y, a, b);
            where = text;
          }
          break;
        }
    }
  return bad;
}

void ExpectSame(const Image& got, const Image& want, int x0, int y0, int width, int height,
                int zoom, int tolerance) {
  ASSERT_EQ(got.width, width);
  ASSERT_EQ(got.height, height);
  std::string where;
  EXPECT_EQ(Differences(got, want, x0, y0, zoom, tolerance, where), 0) << "first at " << where;
}

TEST(TerminalImage, TileOfTheWholePictureIsThePngWritersImage) {
  for (Drawn drawn : DrawnPictures())
    for (const int spacing : {8, 9}) {
      drawn.letter_spacing = spacing;
      SCOPED_TRACE(std::string(drawn.name) + " at " + std::to_string(spacing) + " pixels");
      const Canvas canvas = MakeCanvas(drawn);
      const Image want = PngOf(canvas);
      const Rasterizer raster(canvas, FontFor(canvas));
      const WindowPixels pixels(raster, {});
      const ImageTile whole{0, 0, pixels.Width(), pixels.Height()};
      ExpectSame(Reference(canvas), want, 0, 0, want.width, want.height, 1, 0);
      ExpectSame(DecodeSixel(SixelImage(pixels, whole)), want, 0, 0, want.width, want.height, 1, 1);
    }
}

// A window of cells at a zoom: each pixel of the picture zoom x zoom, in every writer.
TEST(TerminalImage, WindowAtAZoomShowsThosePixelsEnlarged) {
  Drawn drawn = DrawnPictures()[0];  // 32 x 8 cells of every attribute
  drawn.letter_spacing = 9;
  const Canvas canvas = MakeCanvas(drawn);
  const Image want = Reference(canvas);
  const Rasterizer raster(canvas, FontFor(canvas));
  struct Case {
    ImageWindow window;
    int width, height;  // the window's pixels
  };
  for (const Case& c : {Case{{3, 2, 5, 4, 2}, 5 * 9 * 2, 4 * 16 * 2},
                        Case{{30, 6, 0, 0, 3}, 2 * 9 * 3, 2 * 16 * 3},  // to the edges
                        Case{{28, 5, 10, 10, 1}, 4 * 9, 3 * 16}}) {     // clamped to the picture
    SCOPED_TRACE("window at " + std::to_string(c.window.column) + ", " +
                 std::to_string(c.window.row) + " zoom " + std::to_string(c.window.zoom));
    const WindowPixels pixels(raster, c.window);
    ASSERT_EQ(pixels.Width(), c.width);
    ASSERT_EQ(pixels.Height(), c.height);
    const int x0 = c.window.column * 9, y0 = c.window.row * 16, zoom = c.window.zoom;
    const ImageTile tile{0, 0, c.width, c.height};
    ExpectSame(DecodeSixel(SixelImage(pixels, tile)), want, x0, y0, c.width, c.height, zoom, 1);
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(PngTileBytes(pixels, tile, png, error)) << error;
    ExpectSame(DecodePng(png), want, x0, y0, c.width, c.height, zoom, 0);
  }
  const WindowPixels past(raster, {40, 0, 4, 4, 1});
  EXPECT_EQ(past.Width(), 0);
  EXPECT_EQ(SixelImage(past, {0, 0, 10, 10}), "");
  EXPECT_EQ(KittyImage(past, {0, 0, 10, 10}), "");
  EXPECT_EQ(ItermImage(past, {0, 0, 10, 10}), "");
}

TEST(TerminalImage, TilesStayUnderTheLimitAndStartAtCells) {
  struct Case {
    int width, height;
    ImageLimits limits;
    int count;
  };
  for (const Case& c : {
           Case{640, 400, {1000, 1000, 9, 16}, 1},
           Case{640, 160000, {1000, 1000, 9, 16}, 162},  // 10,000 rows of 16 pixels, 992 a tile
           Case{9000, 300, {1000, 1000, 9, 16}, 10},     // 1,000 columns of 9 pixels
           Case{2500, 2500, {1000, 1000, 1, 1}, 9}, Case{100, 100, {0, 0, 9, 16}, 1},  // no limit
           Case{100, 100, {40, 30, 64, 64}, 12},  // cells larger than the limit
       }) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<ImageTile> tiles = SplitTiles(c.width, c.height, c.limits);
    EXPECT_EQ(static_cast<int>(tiles.size()), c.count);
    long long area = 0;
    for (const ImageTile& t : tiles) {
      if (c.limits.max_width > 0) {
        EXPECT_LE(t.width, c.limits.max_width);
      }
      if (c.limits.max_height > 0) {
        EXPECT_LE(t.height, c.limits.max_height);
      }
      if (c.limits.align_x <= c.limits.max_width) {
        EXPECT_EQ(t.x % c.limits.align_x, 0);
      }
      if (c.limits.align_y <= c.limits.max_height) {
        EXPECT_EQ(t.y % c.limits.align_y, 0);
      }
      EXPECT_LE(t.x + t.width, c.width);
      EXPECT_LE(t.y + t.height, c.height);
      area += static_cast<long long>(t.width) * t.height;
    }
    EXPECT_EQ(area, static_cast<long long>(c.width) * c.height);
  }
  EXPECT_TRUE(SplitTiles(0, 10, {}).empty());
}

// A picture taller and wider than the limit, tile by tile, is the whole picture.
TEST(TerminalImage, TilesPutTogetherAreThePicture) {
  Drawn drawn = DrawnPictures()[0];
  const Canvas canvas = MakeCanvas(drawn);  // 256 x 128 pixels
  const Image want = Reference(canvas);
  const Rasterizer raster(canvas, FontFor(canvas));
  const WindowPixels pixels(raster, {});
  const std::vector<ImageTile> tiles =
      SplitTiles(pixels.Width(), pixels.Height(), {100, 50, 8, 16});
  ASSERT_EQ(tiles.size(), 9u);
  for (const ImageTile& t : tiles) {
    SCOPED_TRACE("tile at " + std::to_string(t.x) + ", " + std::to_string(t.y));
    ExpectSame(DecodeSixel(SixelImage(pixels, t)), want, t.x, t.y, t.width, t.height, 1, 1);
  }
}

TEST(TerminalImage, SixelPercentagesComeBackWithinOne) {
  EXPECT_EQ(SixelPercent(0x55), 33);
  EXPECT_EQ(SixelPercent(0xAA), 67);
  EXPECT_EQ(SixelPercent(0xFF), 100);
  EXPECT_EQ(SixelPercent(0), 0);
  for (int v = 0; v < 256; ++v) {
    const int back = (SixelPercent(v) * 255 + 50) / 100;
    EXPECT_LE(std::abs(back - v), 1) << v;
  }
}

// Only the colours a band has are sent in it, in runs; only the colours the image has are
// defined, each where it is first used.
TEST(TerminalImage, SixelSendsTheColoursOfEachBandInRuns) {
  Drawn drawn{"two_bands", 40, {std::string(40, '\xDB'), std::string(40, ' ')}, {{}, {}}};
  drawn.attrs[0].assign(40, 0x01);  // blue blocks
  drawn.attrs[1].assign(40, 0x40);  // red background
  const Canvas canvas = MakeCanvas(drawn);
  const Rasterizer raster(canvas, FontFor(canvas));
  const WindowPixels pixels(raster, {});
  const std::string sixel = SixelImage(pixels, {0, 0, 320, 32});
  EXPECT_EQ(sixel.rfind("\x1bP0;1;0q\"1;1;320;32#1;2;0;0;67#1!320~-#1!320~-", 0), 0u)
      << sixel.substr(0, 80);
  EXPECT_EQ(sixel.find("#0;2"), std::string::npos) << "black is not in the picture";
  // The third band holds rows 12-17: four rows of blue, then two of red, defined where first
  // used (and selected after: xterm does not take the definition for a selection).
  EXPECT_NE(sixel.find("-#1!320N$#4;2;67;0;0#4!320o-"), std::string::npos);
  EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
}

// 24-bit colours: their own registers when the terminal has enough, else the nearest palette
// colours the cells keep.
TEST(TerminalImage, SixelOfTwentyFourBitColours) {
  Drawn drawn{"rgb", 4, {"\xDB\xDB  "}, {{0x07, 0x07, 0x70, 0x70}}};  // all light grey
  Canvas canvas = MakeCanvas(drawn);
  canvas.SetRgb(0, 0, 0x123456, 0x000000);
  canvas.SetRgb(2, 0, 0xFFFFFF, 0xFE8001);
  const Rasterizer raster(canvas, FontFor(canvas));
  const WindowPixels pixels(raster, {});
  const ImageTile whole{0, 0, 32, 16};
  ExpectSame(DecodeSixel(SixelImage(pixels, whole)), Reference(canvas), 0, 0, 32, 16, 1, 1);
  const Image few = DecodeSixel(SixelImage(pixels, whole, {.colour_registers = 2}));
  Image grey{32, 16, 2, std::vector<std::uint8_t>(32 * 16 * 3, 0xAA)};
  ExpectSame(few, grey, 0, 0, 32, 16, 1, 1);  // the cells' light grey, foreground and background
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  int bits = 0, value = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      break;
    value = (value << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

struct Command {
  std::string keys, payload;
};

// The graphics commands in bytes; anything else between them fails the test.
std::vector<Command> KittyCommands(const std::string& bytes) {
  std::vector<Command> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.compare(at, 3, "\x1b_G") != 0) {
      ADD_FAILURE() << "not a graphics command at " << at;
      return out;
    }
    const std::size_t end = bytes.find("\x1b\\", at);
    const std::size_t semicolon = bytes.find(';', at);
    if (end == std::string::npos || semicolon > end) {
      ADD_FAILURE() << "an unfinished command at " << at;
      return out;
    }
    out.push_back({bytes.substr(at + 3, semicolon - at - 3),
                   bytes.substr(semicolon + 1, end - semicolon - 1)});
    at = end + 2;
  }
  return out;
}

TEST(TerminalImage, KittyChunksCarryThePayloadInPiecesOf4096) {
  for (const std::size_t size : {0u, 1u, 3072u, 3073u, 6144u, 10000u}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> payload(size);
    for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::vector<Command> commands = KittyCommands(KittyChunks("a=T,f=24", payload));
    ASSERT_EQ(commands.size(), size <= 3072 ? 1u : (size + 3071) / 3072);
    std::string joined;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const bool last = i + 1 == commands.size();
      const std::string& keys = commands[i].keys;
      if (i == 0)
        EXPECT_EQ(keys, last ? "a=T,f=24" : "a=T,f=24,m=1");
      else
        EXPECT_EQ(keys, last ? "m=0" : "m=1");
      EXPECT_LE(commands[i].payload.size(), 4096u);
      if (!last) {
        EXPECT_EQ(commands[i].payload.size() % 4, 0u);
      }
      joined += commands[i].payload;
    }
    EXPECT_EQ(DecodeBase64(joined), std::string(payload.begin(), payload.end()));
  }
}

TEST(TerminalImage, KittyAndItermImagesArePixelExact) {
  Drawn drawn = DrawnPictures()[0];
  const Canvas canvas = MakeCanvas(drawn);
  const Image want = Reference(canvas);
  const Rasterizer raster(canvas, FontFor(canvas));
  const WindowPixels pixels(raster, {2, 1, 20, 6, 2});
  const ImageTile tile{8, 16, 200, 100};
  const auto payload = [](const std::vector<Command>& commands) {
    std::string joined;
    for (const Command& c : commands) joined += c.payload;
    return DecodeBase64(joined);
  };
  const auto bytes = [](const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
  };

  std::vector<Command> png =
      KittyCommands(KittyImage(pixels, tile, {.image_id = 7, .keep_cursor = true}));
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(png[0].keys, "a=T,q=2,i=7,C=1,f=100" + std::string(png.size() > 1 ? ",m=1" : ""));
  ExpectSame(DecodePng(bytes(payload(png))), want, 16 + 4, 16 + 8, 200, 100, 2, 0);

  std::vector<Command> rgb =
      KittyCommands(KittyImage(pixels, tile, {.payload = KittyPayload::kRgb}));
  ASSERT_FALSE(rgb.empty());
  EXPECT_EQ(rgb[0].keys, "a=T,q=2,f=24,s=200,v=100,m=1");
  Image raw{200, 100, 2, bytes(payload(rgb))};
  ASSERT_EQ(raw.rgb.size(), 200u * 100 * 3);
  ExpectSame(raw, want, 16 + 4, 16 + 8, 200, 100, 2, 0);

  const std::string iterm = ItermImage(pixels, tile);
  const std::string start = "\x1b]1337;File=inline=1;size=";
  ASSERT_EQ(iterm.rfind(start, 0), 0u);
  ASSERT_EQ(iterm.back(), '\a');
  const std::size_t colon = iterm.find(':');
  const std::string image = DecodeBase64(iterm.substr(colon + 1, iterm.size() - colon - 2));
  EXPECT_EQ(iterm.substr(start.size(), colon - start.size()), std::to_string(image.size()));
  ExpectSame(DecodePng(bytes(image)), want, 16 + 4, 16 + 8, 200, 100, 2, 0);

  EXPECT_EQ(KittyDelete(), "\x1b_Ga=d,d=A,q=2\x1b\\");
  EXPECT_EQ(KittyDelete(7), "\x1b_Ga=d,d=I,i=7,q=2\x1b\\");
}

TEST(TerminalImage, TmuxPassthroughDoublesEveryEscape) {
  EXPECT_EQ(TmuxPassthrough("\x1b_Ga=T;AAAA\x1b\\"),
            "\x1bPtmux;\x1b\x1b_Ga=T;AAAA\x1b\x1b\\\x1b\\");
}

}  // namespace
}  // namespace formats

namespace formats {
namespace {

struct Written {
  std::string bytes;
  bool ok = false;
};

Written WholePicture(const Canvas& canvas, const ImageLimits& limits, const TileEncoder& encode) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&data, &size);
  Written w;
  std::string error;
  w.ok = WriteTerminalPicture(canvas, nullptr, limits, encode, memory, error);
  std::fclose(memory);
  w.bytes.assign(data, size);
  std::free(data);
  return w;
}

// Pieces of 10,000 rows and of 1,000 columns: images never over the limit, together the whole
// picture, each row of them given its lines of room and put at its cell.
TEST(TerminalPicture, LongAndWidePiecesComeInImagesUnderTheLimit) {
  struct Case {
    int columns, rows;
  };
  for (const Case& c : {Case{4, 10000}, Case{1000, 2}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    Canvas canvas;
    canvas.width = c.columns;
    canvas.height = c.rows;
    canvas.cells.assign(static_cast<std::size_t>(c.columns) * c.rows * 2, 0x1E);  // yellow on blue
    const ImageLimits limits{1000, 1000, 6, 13};                                  // xterm's
    const Written w = WholePicture(
        canvas, limits, [](const WindowPixels& p, const ImageTile& t) { return SixelImage(p, t); });
    ASSERT_TRUE(w.ok);
    long long area = 0;
    int images = 0;
    for (std::size_t at = w.bytes.find("\x1bP0;1;0q\"1;1;"); at != std::string::npos;
         at = w.bytes.find("\x1bP0;1;0q\"1;1;", at + 1)) {
      int width = 0, height = 0;
      ASSERT_EQ(std::sscanf(w.bytes.c_str() + at + 13, "%d;%d", &width, &height), 2);
      EXPECT_LE(width, 1000);
      EXPECT_LE(height, 1000);
      area += static_cast<long long>(width) * height;
      ++images;
    }
    EXPECT_EQ(area, static_cast<long long>(c.columns) * 8 * c.rows * 16);
    EXPECT_GT(images, 1);
  }
}

TEST(TerminalPicture, EachRowOfTilesGetsItsRoomAndEachTileItsCell) {
  Drawn drawn = DrawnPictures()[0];  // 256 x 128 pixels
  const Canvas canvas = MakeCanvas(drawn);
  const Written w =
      WholePicture(canvas, {200, 100, 10, 20}, [](const WindowPixels&, const ImageTile& t) {
        return "[" + std::to_string(t.x) + "," + std::to_string(t.y) + " " +
               std::to_string(t.width) + "x" + std::to_string(t.height) + "]";
      });
  ASSERT_TRUE(w.ok);
  // Tiles of 200 x 100 pixels: 5 lines of 20 pixels (the last row's 28 pixels 2) and the line
  // below them, the second column 20 cells of 10 in.
  EXPECT_EQ(w.bytes, std::string("\r\n\n\n\n\n\x1b[5A\x1b\x37") +         // room, saved
                         "\x1b\x38[0,0 200x100]" +                        // the first tile
                         "\x1b\x38\x1b[20C[200,0 56x100]" +               // 20 cells on
                         "\x1b\x38\x1b[5B\r" +                            // below the row
                         "\r\n\n\x1b[2A\x1b\x37\x1b\x38[0,100 200x28]" +  // the next row
                         "\x1b\x38\x1b[20C[200,100 56x28]\x1b\x38\x1b[2B\r");
}

}  // namespace
}  // namespace formats
