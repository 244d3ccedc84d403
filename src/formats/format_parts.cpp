// What the loaders share: headers' magic, notes, a file's own font and palette.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "formats/format.h"

namespace formats {

// The size test comes first, so bytes too short for the magic give false and memcmp stays inside
// the data.
bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at) {
  return bytes.size() >= at + magic.size() &&
         std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

void AddNote(Canvas& canvas, std::string_view note) {
  if (!canvas.note.empty()) canvas.note += "; ";
  canvas.note += note;
}

std::uint32_t DacLevel(std::uint8_t level) {
  // The DAC's six bits, then their top two again, so 63 is full white; the reference renderer
  // scales them the same way. Levels past 63 are not the DAC's: they show as the brightest.
  const std::uint32_t v = std::min<std::uint32_t>(level, 63);
  // 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
  return v << 2 | v >> 4;
}

std::uint32_t DacColour(std::span<const std::uint8_t, 3> rgb) {
  return DacLevel(rgb[0]) << 16 | DacLevel(rgb[1]) << 8 | DacLevel(rgb[2]);
}

std::array<std::uint32_t, 16> DacPalette(std::span<const std::uint8_t, 48> bytes) {
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t i = 0; i < 16; ++i) palette[i] = DacColour(bytes.subspan(3 * i).first<3>());
  return palette;
}

// The rows are copied, so the font does not depend on the file's bytes staying alive. The caller
// must have checked the length: 16 rows of 256 glyphs take 4096 bytes.
std::shared_ptr<const Font> ReadFont(std::span<const std::uint8_t> bytes, int height,
                                     int glyph_count, std::string name) {
  auto font = std::make_shared<Font>();
  font->name = std::move(name);
  font->height = height;
  font->glyph_count = glyph_count;
  font->rows.assign(bytes.begin(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(height) * glyph_count);
  return font;
}

// Width must be at least 1, since it divides. An odd last byte of data is dropped.
void ReadCells(std::span<const std::uint8_t> data, int width, std::size_t max_cells,
               Canvas& canvas) {
  const std::size_t w = static_cast<std::size_t>(width);
  std::size_t cells = data.size() / 2;
  // The limit is rounded down to whole rows: 1000 cells at 80 columns allow 12 rows, or 960 cells.
  if (cells > max_cells / w * w) {
    cells = max_cells / w * w;
    AddNote(canvas, "picture cut at " + std::to_string(cells / w) + " rows");
  }
  // Rounds up, so 200 cells at 80 columns make 3 rows; the copy then covers the first 200 cells
  // and leaves the other 40 as Resize made them.
  canvas.Resize(width, static_cast<int>((cells + w - 1) / w));
  std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(2 * cells),
            canvas.cells.begin());
}

// Compares by the sum of squared differences in blue, green and red. The strict comparison lets
// the lowest index win a tie; count may be at most 16, and a count of 0 gives 0.
int NearestColour(std::uint32_t rgb, const std::array<std::uint32_t, 16>& palette, int count) {
  int best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (int i = 0; i < count; ++i) {
    long distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const long d = static_cast<long>(rgb >> shift & 0xFF) -
                     static_cast<long>(palette[static_cast<std::size_t>(i)] >> shift & 0xFF);
      distance += d * d;
    }
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace formats
