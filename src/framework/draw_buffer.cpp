#include "framework/draw_buffer.h"

#include <algorithm>

namespace {
int min_width = 80;
}  // namespace

void TDrawBuffer::SetMinWidth(int width) {
  // The width only goes up, and buffers already built keep their size.
  min_width = std::max(min_width, width);
}

TDrawBuffer::TDrawBuffer() : cells_(static_cast<std::size_t>(min_width)) {}

void TDrawBuffer::Ensure(int end) {
  if (end > Size()) cells_.resize(static_cast<std::size_t>(end));
}

void TDrawBuffer::MoveChar(int indx, std::uint8_t c, std::uint8_t attr, int count) {
  if (indx < 0 || count <= 0) return;
  Ensure(indx + count);
  std::fill_n(cells_.begin() + indx, count, console::Cell{c, attr});
}

void TDrawBuffer::MoveStr(int indx, std::string_view str, std::uint8_t attr) {
  MoveBuf(indx, reinterpret_cast<const std::uint8_t*>(str.data()), attr,
          static_cast<int>(str.size()));
}

void TDrawBuffer::MoveCStr(int indx, std::string_view str, std::uint16_t attrs) {
  if (indx < 0) return;
  bool high = false;
  for (char c : str) {
    // A mark switches the color and takes no column. With attrs 0x1E07, ~O~K fills two cells: O in
    // 0x1E and K in 0x07. An unpaired mark leaves the rest high.
    if (c == '~') {
      high = !high;
      continue;
    }
    Ensure(indx + 1);
    cells_[static_cast<std::size_t>(indx++)] = {
        static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(high ? attrs >> 8 : attrs)};
  }
}

void TDrawBuffer::MoveBuf(int indx, const std::uint8_t* source, std::uint8_t attr, int count) {
  if (indx < 0 || count <= 0) return;
  Ensure(indx + count);
  for (int i = 0; i < count; ++i) cells_[static_cast<std::size_t>(indx + i)] = {source[i], attr};
}

void TDrawBuffer::MoveRow(std::span<const std::uint8_t> pairs, int col, int width,
                          std::uint8_t fill) {
  MoveChar(0, 0x20, fill, width);
  const long cells = static_cast<long>(pairs.size() / 2);
  const long first = std::max<long>(col, 0);
  const long end = std::min<long>(cells, static_cast<long>(col) + width);
  for (long x = first; x < end; ++x) {
    const std::size_t at = static_cast<std::size_t>(x) * 2;
    cells_[static_cast<std::size_t>(x - col)] = {pairs[at], pairs[at + 1]};
  }
}

void TDrawBuffer::PutChar(int indx, std::uint8_t c) {
  if (indx < 0) return;
  Ensure(indx + 1);
  cells_[static_cast<std::size_t>(indx)].ch = c;
}

void TDrawBuffer::PutAttribute(int indx, std::uint8_t attr) {
  if (indx < 0) return;
  Ensure(indx + 1);
  cells_[static_cast<std::size_t>(indx)].attr = attr;
}

int CStrLen(std::string_view str) {
  // Counts the columns MoveCStr fills: ~O~K has 4 bytes less 2 marks, so 2.
  return static_cast<int>(str.size() -
                          static_cast<std::size_t>(std::count(str.begin(), str.end(), '~')));
}
