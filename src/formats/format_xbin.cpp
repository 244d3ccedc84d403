// XBin: a header with the picture's size, then the palette and font it flags, then plain or
// compressed cells.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "formats/format.h"

namespace formats {

namespace {

constexpr std::size_t kHeader = 11;
constexpr int kMaxFontHeight = 32;

bool IsXBin(std::span<const std::uint8_t> bytes) {
  return StartsWith(bytes, std::string_view("XBIN\x1A", 5));
}

bool SauceSaysXBin(const SauceRecord& record) {
  return record.data_type == 6;
}

// XBin: the header, the palette and font it flags, then plain or compressed cells.
void LoadXBin(const LoadInput& in, Loaded& out) {
  const std::span<const std::uint8_t> bytes = in.bytes;
  const std::size_t max_cells = in.max_cells;
  if (!IsXBin(bytes)) {
    out.error = "not an XBin file (no XBIN header)";
    return;
  }
  if (bytes.size() < kHeader) {
    out.error = "damaged XBin: its header is cut short";
    return;
  }
  // Both sizes are stored low byte first, so 0xA0 0x00 is 160 columns, and each can reach 65535;
  // the total is therefore capped below before cells are read.
  const int width = bytes[5] | (bytes[6] << 8);
  const int height = bytes[7] | (bytes[8] << 8);
  const int font_height = bytes[9];
  const std::uint8_t flags = bytes[10];
  Canvas& canvas = out.canvas;
  canvas.ice = flags & 0x08;
  std::size_t at = kHeader;
  if (flags & 0x01) {
    if (bytes.size() < at + 48) {
      out.error = "damaged XBin: its palette is cut short";
      return;
    }
    canvas.palette = DacPalette(bytes.subspan(at).first<48>());
    at += 48;
  }
  const int glyphs = (flags & 0x10) ? 512 : 256;
  if (flags & 0x02) {
    const std::size_t font_bytes = static_cast<std::size_t>(font_height) * glyphs;
    if (bytes.size() < at + font_bytes) {
      out.error = "damaged XBin: its font is cut short";
      return;
    }
    if (font_height >= 1 && font_height <= kMaxFontHeight)
      canvas.font = ReadFont(bytes.subspan(at), font_height, glyphs, "XBin font");
    else
      AddNote(canvas, "its font of " + std::to_string(font_height) +
                          " rows a glyph is not drawn (1 to 32 rows are)");
    // The font's bytes are stepped over even when its height rules out drawing it, since the cells
    // start after them: 16 rows and 256 glyphs move on 4096 bytes.
    at += font_bytes;
  } else {
    if (flags & 0x10) AddNote(canvas, "512-glyph mode without a font: drawn with 256 glyphs");
    // Without a font of its own an XBin asks for the built-in font of its height.
    if (font_height == 8) canvas.font_name = "IBM VGA50";
    if (font_height == 14) canvas.font_name = "IBM EGA";
  }
  canvas.Resize(width, 0);
  if (width == 0 || height == 0) return;

  const std::size_t w = static_cast<std::size_t>(width);
  std::size_t total = w * static_cast<std::size_t>(height);
  bool cut = false;
  // Rounded down to whole rows: with 80 columns and room for 1000 cells, 12 rows or 960 cells
  // remain. The division relies on the return for a zero width above.
  if (total > max_cells / w * w) {
    total = max_cells / w * w;
    cut = true;
  }
  std::vector<std::uint8_t> cells;
  const std::span<const std::uint8_t> data = bytes.subspan(at);
  std::string damage;
  if (!(flags & 0x04)) {
    // A pair is a character and its attribute; halving drops an odd last byte, and a shortfall is
    // noted further down.
    const std::size_t n = std::min(total, data.size() / 2);
    cells.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(2 * n));
  } else {
    // The header alone can ask for a huge picture, so the data's size bounds the reservation too:
    // at best three bytes make 64 cells, or 128 bytes, which is under 64 for each byte read.
    cells.reserve(std::min(2 * total, 64 * data.size()));
    std::size_t i = 0;
    while (cells.size() < 2 * total && i < data.size()) {
      const std::uint8_t run = data[i++];
      const std::size_t count = (run & 0x3F) + 1u;
      // The top two bits choose what repeats and the low six hold the count less one: 0x42 is kind
      // 1 with 3 cells, which needs one character and 3 attributes, 4 bytes.
      const int kind = run >> 6;
      // Bytes the run needs after its first byte.
      const std::size_t need = kind == 0 ? 2 * count : kind == 3 ? 2 : 1 + count;
      // A run cut short is dropped whole, so the switch below can index its bytes without checking
      // each one.
      if (data.size() - i < need) {
        damage = "the data ends inside a run";
        break;
      }
      const std::size_t room = total - cells.size() / 2;
      const std::size_t take = std::min(count, room);
      for (std::size_t k = 0; k < take; ++k) {
        switch (kind) {
          case 0:
            cells.push_back(data[i + 2 * k]);
            cells.push_back(data[i + 2 * k + 1]);
            break;
          case 1:
            cells.push_back(data[i]);
            cells.push_back(data[i + 1 + k]);
            break;
          case 2:
            cells.push_back(data[i + 1 + k]);
            cells.push_back(data[i]);
            break;
          default:
            cells.push_back(data[i]);
            cells.push_back(data[i + 1]);
            break;
        }
      }
      i += need;
      // After a cut, the run at the limit may rightly go on into the rows left out, so only an
      // uncut picture calls it damage.
      if (take < count && !cut) {
        damage = "a run goes past the last cell";
        break;
      }
    }
  }
  const std::size_t read = cells.size() / 2;
  if (read < total && damage.empty()) damage = "the data ends early";
  if (!damage.empty())
    AddNote(canvas, "damaged XBin: " + damage + " (" + std::to_string(read) + " of " +
                        std::to_string(w * static_cast<std::size_t>(height)) + " cells read)");
  // A damaged picture keeps its last, partly read row: 100 cells of 80 columns make (100 + 79) /
  // 80 = 2 rows, and no cells make 0.
  const std::size_t rows = read < total ? (read + w - 1) / w : total / w;
  if (cut && read == total) AddNote(canvas, "picture cut at " + std::to_string(rows) + " rows");
  canvas.Resize(width, static_cast<int>(rows));
  std::copy(cells.begin(), cells.end(), canvas.cells.begin());
}

constexpr std::string_view kExtensions[] = {"xb"};

}  // namespace

const Format kXBinFormat = {ArtKind::kXBin, "XBin",  kExtensions, IsXBin,
                            SauceSaysXBin,  nullptr, LoadXBin};

}  // namespace formats
