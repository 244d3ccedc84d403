#include "formats/sixel_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace formats {
namespace {

constexpr int kBand = 6;  // pixel rows a sixel covers

// The tile's pixels as colour registers, and each register's colour.
struct Registers {
  std::vector<std::uint32_t> colours;  // 0xRRGGBB, by register
  bool by_palette = true;              // register = palette index; else looked up in map
  std::unordered_map<std::uint32_t, std::uint8_t> map;
};

std::uint32_t Rgb(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) << 16 | static_cast<std::uint32_t>(at[1]) << 8 | at[2];
}

// A 24-bit tile gets a register for each colour it has, when there are few enough.
Registers ChooseRegisters(const PixelRows& pixels, const ImageTile& tile, int most) {
  Registers registers;
  registers.colours.assign(pixels.Palette().begin(), pixels.Palette().end());
  if (!pixels.TrueColour() || most < 16) return registers;
  const int limit = std::min(most, 256);
  std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(tile.width));
  std::vector<std::uint32_t> seen;
  for (int y = tile.y; y < tile.y + tile.height; ++y) {
    pixels.RgbRow(y, tile.x, tile.width, row.data());
    for (int x = 0; x < tile.width; ++x) {
      const std::uint32_t colour = Rgb(&row[3 * static_cast<std::size_t>(x)]);
      if (registers.map.count(colour) != 0) continue;
      if (static_cast<int>(seen.size()) == limit) return registers;  // too many: the palette
      registers.map.emplace(colour, static_cast<std::uint8_t>(seen.size()));
      seen.push_back(colour);
    }
  }
  registers.colours = seen;
  registers.by_palette = false;
  return registers;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// One register's sixels of a band: runs of four or more as !N, trailing empty sixels left out.
void AppendSixels(std::string& out, const std::uint8_t* bits, int width) {
  int end = width;
  while (end > 0 && bits[end - 1] == 0) --end;
  for (int x = 0; x < end;) {
    int run = 1;
    while (x + run < end && bits[x + run] == bits[x]) ++run;
    const char sixel = static_cast<char>('?' + bits[x]);
    if (run > 3) {
      out += '!';
      AppendNumber(out, run);
      out += sixel;
    } else {
      out.append(static_cast<std::size_t>(run), sixel);
    }
    x += run;
  }
}

}  // namespace

int SixelPercent(int channel) {
  return (std::clamp(channel, 0, 255) * 100 + 127) / 255;
}

std::string SixelImage(const PixelRows& pixels, const ImageTile& tile,
                       const SixelOptions& options) {
  ImageTile t = tile;
  t.x = std::clamp(t.x, 0, pixels.Width());
  t.y = std::clamp(t.y, 0, pixels.Height());
  t.width = std::clamp(t.width, 0, pixels.Width() - t.x);
  t.height = std::clamp(t.height, 0, pixels.Height() - t.y);
  if (t.width == 0 || t.height == 0) return {};
  const Registers registers = ChooseRegisters(pixels, t, options.colour_registers);
  const std::size_t width = static_cast<std::size_t>(t.width);
  const std::size_t count = registers.colours.size();

  // A row's pixels as registers.
  std::vector<std::uint8_t> rgb(registers.by_palette ? 0 : 3 * width);
  const auto row_registers = [&](int y, std::uint8_t* row) {
    if (registers.by_palette) return pixels.IndexRow(t.y + y, t.x, t.width, row);
    pixels.RgbRow(t.y + y, t.x, t.width, rgb.data());
    for (std::size_t x = 0; x < width; ++x) row[x] = registers.map.at(Rgb(&rgb[3 * x]));
  };
  // Band by band, so memory stays a band's whatever the tile's height. A colour is defined
  // where it is first used, so only the colours the image has are, in one pass.
  std::vector<std::uint8_t> row(width);
  std::vector<bool> defined(count, false);

  // P2 = 1: pixels no colour sets stay as they were, so the last band's rows past the image
  // paint nothing. Raster attributes: square pixels and the image's size.
  std::string out = "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, t.width);
  out += ';';
  AppendNumber(out, t.height);

  std::vector<std::uint8_t> bits(count * width, 0);
  std::vector<bool> in_band(count);
  for (int top = 0; top < t.height; top += kBand) {
    std::fill(in_band.begin(), in_band.end(), false);
    const int rows = std::min(kBand, t.height - top);
    for (int r = 0; r < rows; ++r) {
      row_registers(top + r, row.data());
      for (std::size_t x = 0; x < width; ++x) {
        bits[row[x] * width + x] |= static_cast<std::uint8_t>(1u << r);
        in_band[row[x]] = true;
      }
    }
    bool first = true;
    for (std::size_t reg = 0; reg < count; ++reg) {
      if (!in_band[reg]) continue;
      if (!first) out += '$';  // back to the band's start for the next colour
      first = false;
      out += '#';
      AppendNumber(out, static_cast<int>(reg));
      if (!defined[reg]) {
        // #n;2;r;g;b defines the register; xterm selects it only by a #n of its own after that.
        defined[reg] = true;
        const std::uint32_t c = registers.colours[reg];
        out += ";2;";
        AppendNumber(out, SixelPercent(static_cast<int>(c >> 16 & 0xFF)));
        out += ';';
        AppendNumber(out, SixelPercent(static_cast<int>(c >> 8 & 0xFF)));
        out += ';';
        AppendNumber(out, SixelPercent(static_cast<int>(c & 0xFF)));
        out += '#';
        AppendNumber(out, static_cast<int>(reg));
      }
      std::uint8_t* line = bits.data() + reg * width;
      AppendSixels(out, line, t.width);
      std::fill(line, line + width, 0);
    }
    if (top + kBand < t.height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace formats
