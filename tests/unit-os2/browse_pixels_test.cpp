// The browser on a terminal that draws images (a scripted one that says sixel, 8 x 16 cells): the
// full view and the preview as one image over blank cells, scrolled by whole cell rows; m back to
// cells and again; a window over the preview stays text; the thumbnail grid's boxes; and on a
// terminal without images everything stays cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "browse/browse_app.h"
#include "browse/list_model.h"
#include "browse_app_fixture.h"
#include "console/console.h"
#include "console/recording_sink.h"

namespace {

using framework_test::FakeDriver;
using framework_test::LoadingDriver;

// rows lines of text, each in its own colour.
std::string Tall(int rows) {
  std::string art;
  for (int r = 0; r < rows; ++r)
    art += "\x1b[" + std::to_string(31 + r % 7) + "mline " + std::to_string(r + 1) + "\r\n";
  return art;
}

bool Holds(const std::vector<std::string>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const std::string& r) { return r.find(text) != std::string::npos; });
}

class BrowsePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 9; ++i) dir_.MakeFile("P" + std::to_string(i) + ".ANS", Tall(10 + i));
    dir_.MakeFile("TALL.ANS", Tall(60));
    dir_.MakeFile("README.TXT", "words");
  }
  static void Sixel(FakeDriver& d) {
    d.graphics.protocol = console::ImageProtocol::kSixel;
    d.graphics.cell_width = 8;
    d.graphics.cell_height = 16;
  }
  void Run(LoadingDriver& driver, const std::string& start = {}) {
    framework_test::RunBrowser(driver, start.empty() ? dir_.path() : start, app_);
  }
  // Loaded, and a pass more for what the load left to do.
  void Settled(LoadingDriver& d) {
    framework_test::Settled(d, app_);
    d.Then({});
  }
  static std::vector<std::string> Rows(const FakeDriver& d) {
    return framework_test::CharPicture(d.shown, d.shown_width, 0, 0, d.shown_width, d.shown_height);
  }

  TempDir dir_;
  browse::BrowseApp* app_ = nullptr;
};

TEST_F(BrowsePixels, TheFullViewIsOneImageScrolledByCellRows) {
  LoadingDriver driver(80, 25);
  Sixel(driver);
  std::vector<console::ImagePlacement> start, down, cells, again;
  std::vector<std::string> screen, cell_screen;
  Settled(driver);
  driver.Check([&] {
    start = driver.images;
    screen = Rows(driver);
  });
  driver.Key(kbDown).Check([&] { down = driver.images; });
  driver.Key('m').Check([&] {
    cells = driver.images;
    cell_screen = Rows(driver);
  });
  driver.Key('m').Check([&] { again = driver.images; });
  driver.Key(kbEsc).Key(kbEsc);
  Run(driver, dir_.path() + "/TALL.ANS");

  ASSERT_EQ(start.size(), 1u);
  const console::ImagePlacement& p = start[0];
  EXPECT_EQ(p.col, 0);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.cols, 80);
  EXPECT_EQ(p.rows, 24);  // all but the footer
  EXPECT_TRUE(p.visible.empty());
  EXPECT_EQ(p.source->Width(), 640);
  EXPECT_EQ(p.source->Height(), 60 * 16);
  EXPECT_EQ(p.y, 0);
  // Under the image the cells are blanks; the footer says how the picture is shown.
  EXPECT_FALSE(Holds(screen, "line 1"));
  EXPECT_NE(screen[24].find("pixels sixel"), std::string::npos) << screen[24];
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].y, 16);
  EXPECT_EQ(down[0].source, p.source);
  EXPECT_TRUE(cells.empty());
  EXPECT_TRUE(Holds(cell_screen, "line 2"));
  EXPECT_NE(cell_screen[24].find("cells"), std::string::npos);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].y, 16);  // the same place in the picture
}

// 10,000 rows and 1,000 columns: the image is only ever asked for what the view shows; a resize
// lays it out again at the new size, kept within the picture.
TEST_F(BrowsePixels, HugePiecesAndAResize) {
  dir_.MakeFile("LONG.ANS", Tall(10000));
  std::string xbin = "XBIN\x1a";
  xbin += static_cast<char>(1000 & 0xFF);
  xbin += static_cast<char>(1000 >> 8);
  xbin += '\x05';
  xbin += '\0';
  xbin += '\x10';
  xbin += '\0';
  for (int i = 0; i < 1000 * 5; ++i) xbin += std::string{static_cast<char>('A' + i % 26), '\x1e'};
  dir_.MakeFile("WIDE.XB", xbin);

  LoadingDriver driver(80, 25);
  Sixel(driver);
  std::vector<console::ImagePlacement> end, resized, up;
  Settled(driver);
  driver.Key(kbEnd).Check([&] { end = driver.images; });
  console::InputEvent resize;
  resize.kind = console::InputKind::kResize;
  resize.x = 100;
  resize.y = 30;
  driver.Then({resize}).Check([&] { resized = driver.images; });
  driver.Key(kbUp).Check([&] { up = driver.images; });
  driver.Key(kbEsc).Key(kbEsc);
  Run(driver, dir_.path() + "/LONG.ANS");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].source->Height(), 10000 * 16);
  EXPECT_EQ(end[0].y, (10000 - 24) * 16);
  ASSERT_EQ(resized.size(), 1u);
  EXPECT_EQ(resized[0].cols, 100);
  EXPECT_EQ(resized[0].rows, 29);
  EXPECT_EQ(resized[0].y, (10000 - 29) * 16);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].y, (10000 - 30) * 16);

  LoadingDriver wide(80, 25);
  Sixel(wide);
  std::vector<console::ImagePlacement> right;
  Settled(wide);
  wide.Key(kbCtrlRight).Check([&] { right = wide.images; });
  wide.Key(kbEsc).Key(kbEsc);
  Run(wide, dir_.path() + "/WIDE.XB");
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].source->Width(), 8000);
  EXPECT_EQ(right[0].x, 40 * 8);
}

TEST_F(BrowsePixels, APreviewUnderAWindowStaysTextThere) {
  LoadingDriver driver(80, 25);
  Sixel(driver);
  std::vector<console::ImagePlacement> preview, helped, after;
  std::vector<std::string> info;
  driver.Key(kbDown);
  Settled(driver);
  driver.Check([&] {
    preview = driver.images;
    info = Rows(driver);
  });
  driver.Key(kbF1).Check([&] { helped = driver.images; });
  driver.Key(kbEsc).Check([&] { after = driver.images; });
  driver.Key(kbEsc);
  Run(driver);

  ASSERT_EQ(preview.size(), 1u);
  EXPECT_GT(preview[0].row, 0);
  EXPECT_LT(preview[0].cols, 80);
  EXPECT_TRUE(Holds(info, "Shown    pixels sixel"));
  // The help window covers part of it: those cells are not the image's.
  ASSERT_EQ(helped.size(), 1u);
  EXPECT_FALSE(helped[0].visible.empty());
  EXPECT_NE(std::count(helped[0].visible.begin(), helped[0].visible.end(), 0), 0);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(after[0].visible.empty());
}

TEST_F(BrowsePixels, TheGridShowsABoxForEachPictureAndEnterOpensIt) {
  LoadingDriver driver(120, 40);
  Sixel(driver);
  std::vector<console::ImagePlacement> grid, moved;
  std::vector<std::string> grid_screen, full;
  driver.Key('t');
  Settled(driver);
  driver.Check([&] {
    grid = driver.images;
    grid_screen = Rows(driver);
  });
  driver.Key(kbRight).Check([&] { moved = driver.images; });
  driver.Key(kbEnter);
  Settled(driver);
  driver.Check([&] { full = Rows(driver); });
  driver.Key(kbEsc).Key(kbEsc).Key(kbEsc);
  Run(driver);

  // Eleven pictures (plain text is one too), 160 x 100 pixel thumbnails in boxes of 20 x 7 cells.
  EXPECT_NE(grid_screen[39].find("11 pictures"), std::string::npos) << grid_screen[39];
  ASSERT_EQ(grid.size(), 11u);
  for (const console::ImagePlacement& p : grid) {
    EXPECT_EQ(p.cols, 20);
    EXPECT_EQ(p.rows, 7);
    EXPECT_EQ(p.source->Width(), 160);
  }
  EXPECT_EQ(grid[1].col, 21);
  EXPECT_TRUE(Holds(grid_screen, "P0.ANS") && Holds(grid_screen, "TALL.ANS"));
  // Moving the selection redraws names only: the images stay as they were.
  ASSERT_EQ(moved.size(), grid.size());
  for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(moved[i].source, grid[i].source);
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(full.back().rfind(" P1.ANS  ", 0), 0u) << full.back();
}

TEST_F(BrowsePixels, WithoutImagesEverythingStaysCells) {
  LoadingDriver driver(80, 25);
  std::vector<std::string> info, full, grid;
  bool any_image = false;
  driver.Key(kbDown);
  Settled(driver);
  driver.Check([&] { info = Rows(driver); });
  driver.Key(kbEnter);
  Settled(driver);
  driver.Check([&] {
    full = Rows(driver);
    any_image = any_image || !driver.images.empty();
  });
  driver.Key(kbEsc).Key('t');
  Settled(driver);
  driver.Check([&] {
    grid = Rows(driver);
    any_image = any_image || !driver.images.empty();
  });
  driver.Key(kbEsc).Key(kbEsc);
  Run(driver);

  EXPECT_FALSE(any_image);
  EXPECT_TRUE(Holds(info, "Shown    cells (no images here)"));
  EXPECT_TRUE(Holds(full, "line 1"));
  EXPECT_NE(full[24].find("cells"), std::string::npos);
  EXPECT_TRUE(Holds(grid, "line 1") && Holds(grid, "P0.ANS"));
}

}  // namespace
