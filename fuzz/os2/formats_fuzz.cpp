// Any bytes as an art file of a kind the first byte picks (ANSI at a width, text, BIN, XBin,
// PCBoard, ArtWorx ADF, iCE Draw IDF, TundraDraw TND, or a name that says nothing): SAUCE is read
// within the file, every loader keeps its canvas whole and within its most cells, with a font
// and 24-bit colours that fit it, and the rasterizer draws whatever a loader gives.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "formats/load.h"
#include "formats/rasterizer.h"
#include "formats/sauce.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr std::size_t kMaxCells = std::size_t{1} << 22;

void CheckCanvas(const formats::Canvas& c) {
  Check(c.width >= 0 && c.height >= 0);
  Check(c.cells.size() == static_cast<std::size_t>(c.width) * c.height * 2);
  Check(c.cells.size() / 2 <= kMaxCells);
  Check(c.letter_spacing == 8 || c.letter_spacing == 9);
  Check(c.rgb.empty() || c.rgb.size() == c.cells.size());
  if (c.font) {
    Check(c.font->height >= 1 && c.font->height <= 32);
    Check(c.font->glyph_count == 256 || c.font->glyph_count == 512);
    Check(c.font->rows.size() ==
          static_cast<std::size_t>(c.font->height) * static_cast<std::size_t>(c.font->glyph_count));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);

  const formats::SauceSplit split = formats::ReadSauce(bytes);
  Check(split.content_size <= bytes.size());
  if (split.sauce) {
    Check(split.content_size + 128 <= bytes.size());
    Check(split.sauce->comments.size() <= 255);
    for (const std::string& line : split.sauce->comments) Check(line.size() <= 64);
    Check(split.sauce->title.size() <= 35 && split.sauce->font_name.size() <= 22);
  }

  static const char* const kNames[] = {"a.ans", "a.nfo", "a.bin", "a.xb",  "a.pcb",
                                       "a.adf", "a.idf", "a.tnd", "noname"};
  constexpr unsigned kKinds = std::size(kNames);
  static const int kWidths[] = {0, 40, 80, 132, 160, 1};
  formats::LoadOptions options;
  options.width = kWidths[(selector / kKinds) % std::size(kWidths)];
  options.max_cells = kMaxCells;
  const formats::Loaded loaded = formats::LoadArt(kNames[selector % kKinds], bytes, options);
  CheckCanvas(loaded.canvas);
  if (!loaded.error.empty()) Check(loaded.canvas.height == 0);
  if (loaded.kind == formats::ArtKind::kOther) Check(!loaded.error.empty());

  const formats::Canvas& canvas = loaded.canvas;
  // The first rows drawn, both ways (whole pictures would make each run slow).
  const formats::Rasterizer raster(canvas, formats::FontFor(canvas));
  const auto height = static_cast<std::size_t>(raster.CellHeight());
  std::vector<std::uint8_t> packed(raster.PackedStride() * height);
  std::vector<std::uint8_t> rgb(3 * raster.PixelWidth() * height);
  for (int y = 0; y < canvas.height && y < 4; ++y) {
    raster.PackedRows(y, packed);
    raster.RgbRows(y, rgb);
  }
  return 0;
}
