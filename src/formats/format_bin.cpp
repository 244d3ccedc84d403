// BIN: character and attribute bytes, row after row, at the width SAUCE gives (160 without one).
#include <algorithm>
#include <string>

#include "formats/format.h"

namespace formats {

namespace {

constexpr int kBinColumns = 160;

void LoadBin(const LoadInput& in, Loaded& out) {
  const int width = in.width > 0 ? in.width : kBinColumns;
  Canvas& canvas = out.canvas;
  std::size_t cells = in.bytes.size() / 2;
  const std::size_t w = static_cast<std::size_t>(width);
  if (cells > in.max_cells / w * w) {
    cells = in.max_cells / w * w;
    canvas.note = "picture cut at " + std::to_string(cells / w) + " rows";
  }
  canvas.Resize(width, static_cast<int>((cells + w - 1) / w));
  std::copy(in.bytes.begin(), in.bytes.begin() + static_cast<std::ptrdiff_t>(2 * cells),
            canvas.cells.begin());
}

bool SauceSaysBin(const SauceRecord& record) {
  return record.data_type == 5;
}

constexpr std::string_view kExtensions[] = {"bin"};

}  // namespace

const Format kBinFormat = {ArtKind::kBin, "BIN",   kExtensions, nullptr,
                           SauceSaysBin,  nullptr, LoadBin};

}  // namespace formats
