// TundraDraw TND: 80 columns of glyphs drawn one after another, with records that move the
// cursor or set 24-bit colours. Each cell keeps its 24-bit colours; its attribute holds the
// nearest VGA colours for text views.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/format.h"

namespace formats {

namespace {

constexpr std::string_view kMagic("\x18TUNDRA24", 9);
constexpr int kColumns = 80;
constexpr std::uint8_t kPosition = 1, kForeground = 2, kBackground = 4, kBoth = 6;

bool IsTnd(std::span<const std::uint8_t> bytes) {
  return StartsWith(bytes, kMagic);
}

bool SauceSaysTnd(const SauceRecord& record) {
  return record.data_type == 1 && record.file_type == 8;
}

std::uint32_t Big32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
         bytes[at + 3];
}

void LoadTnd(const LoadInput& in, Loaded& out) {
  const std::span<const std::uint8_t> bytes = in.bytes;
  if (!IsTnd(bytes)) {
    out.error = "not a TundraDraw file (no TUNDRA24 header)";
    return;
  }
  Canvas& canvas = out.canvas;
  // A cell with 24-bit colours takes five times the room of one without.
  const std::size_t max_rows = in.max_cells / 5 / kColumns;
  std::vector<std::uint8_t> cells;
  std::vector<std::uint32_t> rgb;
  std::size_t x = 0, y = 0, rows = 0;
  std::uint32_t fg = 0, bg = 0;
  std::uint8_t attr = 0;
  std::string damage;
  for (std::size_t i = kMagic.size(); i < bytes.size();) {
    const std::uint8_t code = bytes[i++];
    const std::size_t left = bytes.size() - i;
    if (code == kPosition) {
      if (left < 8) {
        damage = "a position record is cut short";
        break;
      }
      y = Big32(bytes, i);
      x = std::min<std::size_t>(Big32(bytes, i + 4), kColumns - 1);
      i += 8;
      continue;
    }
    std::uint8_t ch = code;
    if (code == kForeground || code == kBackground || code == kBoth) {
      const std::size_t need = code == kBoth ? 9 : 5;
      if (left < need) {
        damage = "a colour record is cut short";
        break;
      }
      ch = bytes[i];
      if (code != kBackground) fg = Big32(bytes, i + 1) & 0xFFFFFF;
      if (code != kForeground) bg = Big32(bytes, i + need - 4) & 0xFFFFFF;
      i += need;
      attr = static_cast<std::uint8_t>(NearestColour(bg, kVgaPalette) << 4 |
                                       NearestColour(fg, kVgaPalette));
    }
    if (y >= max_rows) {
      AddNote(canvas, "picture cut at " + std::to_string(max_rows) + " rows");
      break;
    }
    if (y >= rows) {
      rows = y + 1;
      cells.resize(rows * kColumns * 2, 0);
      rgb.resize(rows * kColumns * 2, Canvas::kPaletteColour);
    }
    const std::size_t cell = y * kColumns + x;
    cells[2 * cell] = ch;
    cells[2 * cell + 1] = attr;
    rgb[2 * cell] = fg;
    rgb[2 * cell + 1] = bg;
    if (++x == kColumns) {
      x = 0;
      ++y;
    }
  }
  if (!damage.empty()) AddNote(canvas, "damaged TundraDraw file: " + damage);
  canvas.Resize(kColumns, 0);
  // Cells nothing was drawn into are blanks on black, as the palette colours give them.
  for (std::size_t c = 0; c < cells.size(); c += 2)
    if (rgb[c] == Canvas::kPaletteColour) {
      cells[c] = ' ';
      cells[c + 1] = canvas.fill_attr;
    }
  canvas.cells = std::move(cells);
  canvas.rgb = std::move(rgb);
  canvas.height = static_cast<int>(rows);
  canvas.ice = true;
}

constexpr std::string_view kExtensions[] = {"tnd"};

}  // namespace

const Format kTndFormat = {ArtKind::kTnd, "TundraDraw", kExtensions, IsTnd,
                           SauceSaysTnd,  nullptr,      LoadTnd};

}  // namespace formats
