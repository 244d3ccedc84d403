// ANSI art and plain text: through the viewer's engine up to 80 columns, the wide reader past
// them.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/picture.h"
#include "formats/format.h"
#include "formats/wide_ansi.h"

namespace formats {

namespace {

constexpr int kEngineColumns = 80;
constexpr std::uint8_t kEsc = 0x1B;

// Whether a cursor-up sequence has a count of ten digits or more: one that reads as negative
// moves the engine's cursor down by up to two thousand million rows, which ends the program
// with a full picture. Such files go the bounded way. The scan follows the engine's parser far
// enough to find every such sequence (a line end inside a sequence does not end it).
bool HasHugeCursorUp(std::span<const std::uint8_t> bytes) {
  int state = 0;
  std::size_t digits = 0;
  std::size_t longest = 0;
  for (const std::uint8_t ch : bytes) {
    if (ch == 0x1A) break;
    if (ch == '\r' || ch == '\n') continue;
    switch (state) {
      case 0:
        if (ch == kEsc) state = 1;
        break;
      case 1:
        state = ch == '[' ? 2 : 0;
        digits = longest = 0;
        break;
      default:
        if (ch >= '0' && ch <= '9') {
          longest = std::max(longest, ++digits);
        } else if (ch == ';') {
          digits = 0;
        } else {
          if (ch == 'A' && longest >= 10) return true;
          state = 0;
        }
    }
  }
  return false;
}

// ANSI (and plain text) of at most 80 columns: the engine's picture, cut to the width.
void LoadThroughEngine(std::span<const std::uint8_t> bytes, int width, std::size_t max_cells,
                       Loaded& out) {
  auto state = std::make_unique<TParserState>();
  auto picture = std::make_unique<TPicture>(*state);
  picture->LoadBytes(bytes);
  const TLineCollection& lines = picture->Lines();
  std::size_t rows = static_cast<std::size_t>(lines.Count());
  const std::size_t max_rows = max_cells / static_cast<std::size_t>(width);
  if (rows > max_rows) {
    rows = max_rows;
    out.canvas.note = "picture cut at " + std::to_string(rows) + " rows";
  }
  Canvas& canvas = out.canvas;
  canvas.fill_attr = picture->FillAttr;
  canvas.Resize(width, static_cast<int>(rows));
  canvas.drawn_rows = 0;
  for (std::size_t y = 0; y < rows; ++y) {
    const std::span<const std::uint8_t> row = lines.At(static_cast<profile::Int>(y)).bytes();
    if (!row.empty()) canvas.drawn_rows = static_cast<int>(y) + 1;
    const std::size_t n =
        std::min(row.size() & ~std::size_t{1}, 2 * static_cast<std::size_t>(width));
    std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(n),
              canvas.cells.begin() + static_cast<std::ptrdiff_t>(y * 2 * width));
  }
}

void LoadAnsi(const LoadInput& in, Loaded& out) {
  LoadAnsiBytes(in.bytes, in.width > 0 ? in.width : kEngineColumns, in.max_cells, out);
}

constexpr std::string_view kAnsiExtensions[] = {"ans", "ice", "drk", "cia"};
constexpr std::string_view kTextExtensions[] = {"asc", "nfo", "diz", "txt"};

}  // namespace

void LoadAnsiBytes(std::span<const std::uint8_t> bytes, int width, std::size_t max_cells,
                   Loaded& out) {
  if (width <= kEngineColumns && !HasHugeCursorUp(bytes)) {
    LoadThroughEngine(bytes, width, max_cells, out);
    return;
  }
  if (!LoadWideAnsi(bytes, std::max(width, kEngineColumns), max_cells, out.canvas))
    out.canvas.note = "picture cut at " + std::to_string(out.canvas.height) + " rows";
  if (width < kEngineColumns) out.canvas.Resize(width, out.canvas.height);
}

const Format kAnsiFormat = {ArtKind::kAnsi, "ANSI",  kAnsiExtensions, nullptr,
                            nullptr,        nullptr, LoadAnsi};
const Format kTextFormat = {ArtKind::kText, "text",  kTextExtensions, nullptr,
                            nullptr,        nullptr, LoadAnsi};

}  // namespace formats
