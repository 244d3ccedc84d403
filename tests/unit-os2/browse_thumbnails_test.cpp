// The thumbnail grid's model: a piece made small (the mean of each block of pixels, its top-left
// cells), the cache's bound, and the selection's moves through boxes laid out on a screen.
#include "browse/thumbnails.h"

#include <gtest/gtest.h>

#include <vector>

#include "canvas_fixture.h"

namespace browse {
namespace {

formats::Canvas Solid(int width, int height, std::uint8_t attr) {
  formats::Canvas c;
  c.width = width;
  c.height = height;
  c.cells.assign(static_cast<std::size_t>(width * height) * 2, 0);
  for (std::size_t i = 0; i < c.cells.size(); i += 2) {
    c.cells[i] = 0xDB;  // a full block: every pixel the foreground
    c.cells[i + 1] = attr;
  }
  return c;
}

TEST(BrowseThumbnails, APieceMadeSmallIsTheMeanOfItsPixels) {
  // Columns of full blocks alternating bright white and black: each 4 x 4 block of pixels is
  // half of each at a cell boundary... every cell is 8 pixels, so a block lies in one cell.
  formats::Canvas c = Solid(80, 30, 0x0F);
  for (int y = 0; y < c.height; ++y)
    for (int x = 1; x < c.width; x += 2) c.cells[static_cast<std::size_t>(y * 80 + x) * 2 + 1] = 0;
  const auto t = Thumbnail::Make(c, 4, 160, 100, 20, 6);
  ASSERT_EQ(t->Width(), 160);
  EXPECT_EQ(t->Height(), 100);  // the top of a taller piece
  std::vector<std::uint8_t> row(160 * 3);
  t->RgbRow(50, 0, 160, row.data());
  EXPECT_EQ(row[0], 0xFF);  // the first cell's two blocks: white
  EXPECT_EQ(row[3], 0xFF);
  EXPECT_EQ(row[6], 0x00);  // the second cell's: black
  // Box means where a block spans two colours: a 9-pixel... with scale 3 the second block
  // takes pixels 3-5 of the white cell and the third 6-8, two white and one black.
  const auto third = Thumbnail::Make(c, 3, 1000, 10, 1, 1);
  std::vector<std::uint8_t> r3(static_cast<std::size_t>(third->Width()) * 3);
  third->RgbRow(0, 0, third->Width(), r3.data());
  EXPECT_EQ(r3[2 * 3], (2 * 0xFF + 1) / 3);
  // The cells for a terminal without images: the top-left corner.
  EXPECT_EQ(t->Cells().width, 20);
  EXPECT_EQ(t->Cells().height, 6);
  EXPECT_EQ(t->Cells().Attr(1, 0), 0);
  // A small piece stays its own size at the scale.
  const auto small = Thumbnail::Make(Solid(10, 2, 0x1E), 4, 160, 100, 20, 6);
  EXPECT_EQ(small->Width(), 20);
  EXPECT_EQ(small->Height(), 8);
  EXPECT_EQ(small->Cells().width, 10);
}

TEST(BrowseThumbnails, TheCacheKeepsTheMostRecentlyUsedWithinItsBound) {
  const auto one = Thumbnail::Make(Solid(80, 25, 7), 4, 160, 100, 20, 6);
  const std::size_t each = one->Bytes();
  ThumbnailCache cache(each * 3 + each / 2);
  for (std::size_t i = 0; i < 3; ++i)
    cache.Store(i, Thumbnail::Make(Solid(80, 25, 7), 4, 160, 100, 20, 6));
  EXPECT_NE(cache.Find(0), nullptr);  // used: 1 is now the oldest
  cache.Store(3, one);
  EXPECT_FALSE(cache.Has(1));
  EXPECT_TRUE(cache.Has(0) && cache.Has(2) && cache.Has(3));
  EXPECT_LE(cache.Bytes(), each * 3 + each / 2);
  // "No picture" is remembered at no cost.
  cache.Store(9, nullptr);
  EXPECT_TRUE(cache.Has(9));
  EXPECT_EQ(cache.Find(9), nullptr);
  EXPECT_TRUE(cache.Has(0) && cache.Has(2) && cache.Has(3));
}

TEST(BrowseThumbnails, TheSelectionMovesThroughTheBoxesAndStaysInView) {
  // 25 items, 4 across and 2 down on the screen.
  const GridLayout l = GridLayout::For(84, 16, 20, 7);
  ASSERT_EQ(l.columns, 4);
  ASSERT_EQ(l.rows, 2);
  GridModel m;
  m.Reset(25, l);
  struct Case {
    const char* what;
    int dx, dy, pages;
    std::size_t selected, first;
  };
  const Case cases[] = {
      {"right", 1, 0, 0, 1, 0},
      {"down", 0, 1, 0, 5, 0},
      {"down scrolls", 0, 1, 0, 9, 4},
      {"left", -1, 0, 0, 8, 4},
      {"up", 0, -1, 0, 4, 4},
      {"page down", 0, 0, 1, 12, 8},
      {"page down", 0, 0, 1, 20, 16},
      {"down to the last", 0, 1, 0, 24, 20},
      {"down at the end", 0, 1, 0, 24, 20},
      {"right at the end", 1, 0, 0, 24, 20},
      {"page up", 0, 0, -1, 16, 16},
      {"page up", 0, 0, -5, 0, 0},
      {"up at the top", 0, -1, 0, 0, 0},
      {"left at the top", -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.pages != 0) {
      m.Page(c.pages);
    } else {
      m.Move(c.dx, c.dy);
    }
    EXPECT_EQ(m.Selected(), c.selected) << c.what;
    EXPECT_EQ(m.First(), c.first) << c.what;
    EXPECT_LE(m.Last(), 25u);
  }
  m.End();
  EXPECT_EQ(m.Selected(), 24u);
  EXPECT_EQ(m.Last(), 25u);
  // A larger screen shows them all from the top.
  m.SetLayout(GridLayout::For(200, 60, 20, 7));
  EXPECT_EQ(m.First(), 0u);
  EXPECT_EQ(m.Last(), 25u);
  // A screen smaller than a box still holds one.
  const GridLayout tiny = GridLayout::For(5, 3, 20, 7);
  EXPECT_EQ(tiny.columns, 1);
  EXPECT_EQ(tiny.rows, 1);
}

}  // namespace
}  // namespace browse
