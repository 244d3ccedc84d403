// iCE Draw IDF: a header with the picture's bounds, character and attribute pairs with runs,
// then an 8x16 font of 256 glyphs and 16 DAC colours at the file's end. Always iCE colours.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/format.h"

namespace formats {

namespace {

constexpr std::size_t kHeader = 12;
constexpr int kFontHeight = 16;
constexpr std::size_t kFontBytes = 256 * kFontHeight;
constexpr std::size_t kPaletteBytes = 48;
constexpr int kMaxWidth = 65535;

bool IsIdf(std::span<const std::uint8_t> bytes) {
  return StartsWith(bytes,
                    "\x04"
                    "1.4") ||
         StartsWith(bytes,
                    "\x04"
                    "1.3");
}

void LoadIdf(const LoadInput& in, Loaded& out) {
  const std::span<const std::uint8_t> bytes = in.bytes;
  if (!IsIdf(bytes)) {
    out.error = "not an iCE Draw file (no IDF header)";
    return;
  }
  if (bytes.size() < kHeader) {
    out.error = "damaged iCE Draw file: its header is cut short";
    return;
  }
  if (bytes.size() < kHeader + kFontBytes + kPaletteBytes) {
    out.error = "damaged iCE Draw file: too short for the font and palette at its end";
    return;
  }
  // The right edge's column (x2); the rows follow from the data.
  const int width = std::min((bytes[8] | bytes[9] << 8) + 1, kMaxWidth);
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t trailer = bytes.size() - kFontBytes - kPaletteBytes;
  const std::span<const std::uint8_t> data = bytes.subspan(kHeader, trailer - kHeader);
  Canvas& canvas = out.canvas;
  canvas.font = ReadFont(bytes.subspan(trailer), kFontHeight, 256, "iCE Draw font");
  canvas.palette = DacPalette(bytes.subspan(trailer + kFontBytes).first<kPaletteBytes>());
  canvas.ice = true;

  // A pair 01 00 starts a run: a count byte, a byte unused, then the pair to repeat.
  const std::size_t max_cells = in.max_cells / w * w;
  std::vector<std::uint8_t> cells;
  cells.reserve(std::min(2 * max_cells, 2 * data.size()));
  bool cut = false;
  std::size_t i = 0;
  while (i + 1 < data.size() && !cut) {
    const std::uint8_t ch = data[i], attr = data[i + 1];
    std::size_t count = 1;
    if (ch == 1 && attr == 0) {
      if (data.size() - i < 6) {
        AddNote(canvas, "damaged iCE Draw file: the data ends inside a run");
        break;
      }
      count = data[i + 2];
      i += 4;
    }
    const std::size_t room = max_cells - cells.size() / 2;
    if (count > room) {
      count = room;
      cut = true;
    }
    for (std::size_t k = 0; k < count; ++k) {
      cells.push_back(data[i]);
      cells.push_back(data[i + 1]);
    }
    i += 2;
  }
  if (cut) AddNote(canvas, "picture cut at " + std::to_string(max_cells / w) + " rows");
  ReadCells(cells, width, max_cells, canvas);
}

constexpr std::string_view kExtensions[] = {"idf"};

}  // namespace

const Format kIdfFormat = {ArtKind::kIdf, "iCE Draw", kExtensions, IsIdf,
                           nullptr,       nullptr,    LoadIdf};

}  // namespace formats
