// ArtWorx ADF: a version byte, the VGA DAC's 64 colours, an 8x16 font of 256 glyphs, then
// character and attribute bytes 80 columns wide. Always iCE colours.
#include <array>
#include <string>

#include "formats/format.h"

namespace formats {

namespace {

constexpr int kColumns = 80;
constexpr std::size_t kDacColours = 64;
constexpr int kFontHeight = 16;
constexpr std::size_t kFontBytes = 256 * kFontHeight;
constexpr std::size_t kHeader = 1 + 3 * kDacColours + kFontBytes;
// The DAC entries a text mode's 16 attribute colours show (the EGA's default palette registers).
constexpr std::array<std::size_t, 16> kAttributeDac = {0,  1,  2,  3,  4,  5,  20, 7,
                                                       56, 57, 58, 59, 60, 61, 62, 63};

void LoadAdf(const LoadInput& in, Loaded& out) {
  const std::span<const std::uint8_t> bytes = in.bytes;
  if (bytes.size() < 1 + 3 * kDacColours) {
    out.error = "damaged ADF: its palette is cut short";
    return;
  }
  if (bytes.size() < kHeader) {
    out.error = "damaged ADF: its font is cut short";
    return;
  }
  Canvas& canvas = out.canvas;
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t i = 0; i < 16; ++i)
    palette[i] = DacColour(bytes.subspan(1 + 3 * kAttributeDac[i]).first<3>());
  canvas.palette = palette;
  canvas.font = ReadFont(bytes.subspan(1 + 3 * kDacColours), kFontHeight, 256, "ADF font");
  canvas.ice = true;

  ReadCells(bytes.subspan(kHeader), kColumns, in.max_cells, canvas);
}

constexpr std::string_view kExtensions[] = {"adf"};

}  // namespace

const Format kAdfFormat = {ArtKind::kAdf, "ArtWorx ADF", kExtensions, nullptr,
                           nullptr,       nullptr,       LoadAdf};

}  // namespace formats
