// The picture of cells: resizing keeps what both sizes share and fills the rest with blanks.
#include "formats/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The character tells the column and the attribute tells the row, so a cell that ends up in the
// wrong place is noticed.
formats::Canvas Numbered(int w, int h) {
  formats::Canvas c;
  c.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      c.cells[(static_cast<std::size_t>(y) * w + x) * 2] = static_cast<std::uint8_t>('a' + x);
      c.cells[(static_cast<std::size_t>(y) * w + x) * 2 + 1] = static_cast<std::uint8_t>(y);
    }
  return c;
}

TEST(Canvas, ResizeKeepsTheSharedCellsAndBlanksTheRest) {
  struct Case {
    int w, h;
  };
  // Covers growing, shrinking, no change, narrower but taller, and empty. Any change of width
  // alters where each row starts, so the kept cells have to be moved and not just cut off.
  for (const Case size : {Case{5, 4}, Case{2, 1}, Case{3, 3}, Case{2, 5}, Case{0, 0}}) {
    formats::Canvas c = Numbered(3, 3);
    // Set after the first sizing and different from the row numbers used as attributes, so new
    // blanks stand out from kept cells.
    c.fill_attr = 0x1E;
    c.drawn_rows = 2;
    c.Resize(size.w, size.h);
    EXPECT_EQ(c.drawn_rows, std::min(2, size.h)) << "rows cut off are drawn no more";
    ASSERT_EQ(c.width, size.w);
    ASSERT_EQ(c.height, size.h);
    ASSERT_EQ(c.cells.size(), static_cast<std::size_t>(size.w * size.h * 2));
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x) {
        const bool kept = x < 3 && y < 3;
        EXPECT_EQ(c.Char(x, y), kept ? 'a' + x : ' ') << x << "," << y;
        EXPECT_EQ(c.Attr(x, y), kept ? y : 0x1E) << x << "," << y;
      }
  }
}

// A negative width becomes 0 while the height is still taken as given, and 0 x 5 cells need no
// bytes.
TEST(Canvas, NegativeSizesAreEmpty) {
  formats::Canvas c = Numbered(2, 2);
  c.Resize(-1, 5);
  EXPECT_EQ(c.width, 0);
  EXPECT_EQ(c.height, 5);
  EXPECT_TRUE(c.cells.empty());
}

}  // namespace
