// Showing screens on a terminal by their changes: what is sent, and what a real terminal emulator
// (libvterm) then shows, with rows moved by the terminal's scrolling region and without.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/screen_updater.h"
#include "vterm_colour.h"

namespace console {
namespace {

class Emulator {
 public:
  Emulator(int cols, int rows) : vt_(vterm_new(rows, cols), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  void Feed(const std::string& bytes) {
    vterm_input_write(vt_.get(), bytes.data(), bytes.size());
    sent_ += bytes.size();
  }
  std::size_t Sent() const { return sent_; }

  // Whether the terminal shows the cells: glyphs, and the colours each glyph lets be seen.
  ::testing::AssertionResult Shows(const std::vector<Cell>& cells, int w, int h, bool true_colour,
                                   bool ice) const {
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        const Cell& want = cells[static_cast<std::size_t>(r * w + c)];
        VTermScreenCell got{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &got);
        const char32_t glyph = Cp437CodePoint(want.ch);
        const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
        const int bg = ice ? want.attr >> 4 : (want.attr >> 4) & 7;
        bool ok = shown == glyph && Same(got.bg, bg, true_colour);
        if (glyph != U' ') {
          ok = ok && Same(got.fg, want.attr & 0x0F, true_colour) &&
               bool(got.attrs.blink) == (!ice && (want.attr & 0x80));
        }
        if (!ok) {
          return ::testing::AssertionFailure()
                 << "cell " << c << "," << r << " byte " << int{want.ch} << " attr "
                 << int{want.attr} << " shows U+" << std::hex << int(shown);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static bool Same(const VTermColor& c, int vga, bool true_colour) {
    std::string why;
    return SameColour(c, vga, true_colour, why);
  }

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
  std::size_t sent_ = 0;
};

struct Lcg {
  std::uint32_t s;
  int Below(int n) {
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(n));
  }
};

// A picture like ANSI art: runs of block glyphs and letters in changing colours.
std::vector<Cell> Picture(int w, int rows, std::uint32_t seed) {
  static constexpr std::uint8_t kGlyphs[] = {0xDB, 0xDC, 0xDF, 0xB0, 0xB1, 0xB2, ' ', ' ', 'a'};
  Lcg g{seed};
  std::vector<Cell> cells;
  std::uint8_t attr = 0x07;
  while (cells.size() < static_cast<std::size_t>(w * rows)) {
    if (g.Below(5) == 0) attr = static_cast<std::uint8_t>(g.Below(256));
    const std::uint8_t ch = kGlyphs[g.Below(sizeof kGlyphs)];
    for (int n = 1 + g.Below(6); n > 0; --n) cells.push_back(Cell{ch, attr});
  }
  cells.resize(static_cast<std::size_t>(w * rows));
  return cells;
}

// The viewer's screen: a top row, a frame row, the picture from row `top` in rows 2..h-1.
std::vector<Cell> ViewerScreen(const std::vector<Cell>& picture, int w, int h, int top,
                               std::uint8_t credit) {
  std::vector<Cell> screen(static_cast<std::size_t>(w * h), Cell{0x20, 0x70});
  for (int c = 0; c < w; ++c) {
    screen[static_cast<std::size_t>(c)] =
        Cell{static_cast<std::uint8_t>('A' + (c + credit) % 26),
             static_cast<std::uint8_t>(c == credit ? 0x20 : 0x70)};
    screen[static_cast<std::size_t>(w + c)] = Cell{0xCD, 0x1F};
  }
  const int picture_rows = static_cast<int>(picture.size()) / w;
  for (int r = 2; r < h; ++r) {
    const int p = top + r - 2;
    for (int c = 0; c < w; ++c) {
      screen[static_cast<std::size_t>(r * w + c)] =
          p < picture_rows ? picture[static_cast<std::size_t>(p * w + c)] : Cell{0x20, 0x07};
    }
  }
  return screen;
}

TEST(ConsoleScreen, OnlyWhatChangedIsSent) {
  ScreenUpdater updater;
  std::vector<Cell> cells = Picture(80, 25, 3);
  const std::string first = updater.Update(cells, 80, 25, false, 0, 0);
  EXPECT_EQ(first.rfind("\x1b[0;37;40m\x1b[2J", 0), 0u) << "the first screen starts from a clear";
  EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(updater.Update(cells, 80, 25, false, 0, 0), "");

  cells[5 * 80 + 10] = Cell{'x', 0x1F};
  cells[5 * 80 + 11] = Cell{'y', 0x1F};
  const std::string two = updater.Update(cells, 80, 25, false, 0, 0);
  EXPECT_EQ(two.rfind("\x1b[6;11H", 0), 0u) << two;
  EXPECT_EQ(two.substr(two.size() - 2), "xy");
  EXPECT_LT(two.size(), 30u);

  // The cursor: shown where asked, and hidden again, each only once.
  EXPECT_EQ(updater.Update(cells, 80, 25, true, 3, 4), "\x1b[5;4H\x1b[?25h");
  EXPECT_EQ(updater.Update(cells, 80, 25, true, 3, 4), "");
  EXPECT_EQ(updater.Update(cells, 80, 25, false, 3, 4), "\x1b[?25l");

  // After Invalidate (a resume) and after a new size, everything is drawn again.
  updater.Invalidate();
  ScreenUpdater fresh;
  EXPECT_EQ(updater.Update(cells, 80, 25, false, 0, 0), fresh.Update(cells, 80, 25, false, 0, 0));
  std::vector<Cell> wide = Picture(100, 30, 3);
  EXPECT_EQ(updater.Update(wide, 100, 30, false, 0, 0).rfind("\x1b[0;37;40m\x1b[2J", 0), 0u);
}

// The viewer's screen scrolled by a row, by a page, back, with the top row changing and cells
// edited: with the scrolling region or without, the terminal shows exactly the screen, and the
// scrolling region sends less.
TEST(ConsoleScreen, ScrolledRowsShowTheSameAsRedrawnOnes) {
  struct Mode {
    bool true_colour, ice;
  } modes[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Mode& m : modes) {
    for (const auto& [w, h] : {std::pair{80, 25}, std::pair{132, 50}, std::pair{20, 4}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (m.true_colour ? " 24-bit" : "") +
                   (m.ice ? " iCE" : ""));
      const std::vector<Cell> picture = Picture(w, 200, 7);
      Emulator scrolled(w, h), plain(w, h);
      ScreenUpdater fast(m.true_colour), slow(m.true_colour);
      fast.SetIce(m.ice);
      slow.SetIce(m.ice);
      slow.SetScrolling(false);
      Lcg g{11};
      int top = 0;
      bool edited = false;
      const int page = h - 3;
      std::size_t fast_scroll_bytes = 0, slow_scroll_bytes = 0;
      for (int step = 0; step < 120; ++step) {
        const int what = g.Below(10);
        const int before = top;
        if (what < 4)
          top += 1;
        else if (what < 6)
          top -= 1;
        else if (what < 7)
          top += page;
        else if (what < 8)
          top -= page;
        top = std::clamp(top, 0, 200 - 1);
        std::vector<Cell> screen =
            ViewerScreen(picture, w, h, top, static_cast<std::uint8_t>(step % w));
        const bool edited_before = edited;
        edited = what == 9;
        if (edited) {
          for (int n = g.Below(30); n > 0; --n)
            screen[static_cast<std::size_t>(g.Below(w * h))] = Cell{
                static_cast<std::uint8_t>(g.Below(256)), static_cast<std::uint8_t>(g.Below(256))};
        }
        const std::size_t f0 = scrolled.Sent(), s0 = plain.Sent();
        scrolled.Feed(fast.Update(screen, w, h, false, 0, 0));
        plain.Feed(slow.Update(screen, w, h, false, 0, 0));
        ASSERT_TRUE(scrolled.Shows(screen, w, h, m.true_colour, m.ice)) << "step " << step;
        ASSERT_TRUE(plain.Shows(screen, w, h, m.true_colour, m.ice)) << "step " << step;
        // A row or two scrolled, right after a screen without stray edits.
        if (step > 0 && what < 6 && top != before && !edited_before) {
          fast_scroll_bytes += scrolled.Sent() - f0;
          slow_scroll_bytes += plain.Sent() - s0;
        }
      }
      if (h > 4) {
        EXPECT_LT(fast_scroll_bytes * 8, slow_scroll_bytes);
      }
    }
  }
}

// Changes scattered along a row with short gaps between them: jumping over each gap would cost
// more than the gap's cells, so the update never sends more than repainting the changed rows
// (measured by an updater for which every cell of those rows changed), and the terminal shows
// the screen.
TEST(ConsoleScreen, AnUpdateNeverCostsMoreThanRepaintingTheChangedRows) {
  struct Case {
    const char* name;
    int gap;       // unchanged cells between two changed ones
    int rows;      // changed rows
    bool colours;  // each change in a colour of its own
  } cases[] = {{"every other cell", 1, 1, true}, {"gaps of two", 2, 3, true},
               {"gaps of three", 3, 1, false},   {"gaps of four", 4, 2, true},
               {"gaps of ten", 10, 5, true},     {"every cell", 0, 4, true}};
  const int w = 80, h = 25;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Cell> before = Picture(w, h, 3);
    std::vector<Cell> after = before, other = before;
    for (int r = 5; r < 5 + c.rows; ++r) {
      for (int col = 0; col < w; ++col) {
        Cell& cell = after[static_cast<std::size_t>(r * w + col)];
        if (col % (c.gap + 1) == 0)
          cell = Cell{static_cast<std::uint8_t>('A' + col % 26),
                      static_cast<std::uint8_t>(c.colours ? 0x10 + col % 7 : 0x1E)};
        other[static_cast<std::size_t>(r * w + col)] = Cell{0x01, 0x5A};
      }
    }
    ScreenUpdater smart, repaint;
    Emulator shown(w, h);
    shown.Feed(smart.Update(before, w, h, false, 0, 0));
    repaint.Update(other, w, h, false, 0, 0);
    const std::string sent = smart.Update(after, w, h, false, 0, 0);
    const std::size_t repainted = repaint.Update(after, w, h, false, 0, 0).size();
    EXPECT_LE(sent.size(), repainted);
    shown.Feed(sent);
    EXPECT_TRUE(shown.Shows(after, w, h, false, false));
  }
}

// Told which parts of which rows changed (as the framework tells it), the updater sends what a
// full comparison sends, through scrolls, a forgotten screen (after a resume) and a resize, and
// the terminal shows every screen.
TEST(ConsoleScreen, TheRowsToldUnchangedAreTheOnlyOnesSkipped) {
  const int w = 40;
  const std::vector<Cell> picture = Picture(w, 120, 5);
  ScreenUpdater told, compared;
  Emulator term(w, 20);
  Lcg g{3};
  int h = 12, top = 0;
  std::vector<Cell> last = ViewerScreen(picture, w, h, top, 0);
  term.Feed(told.Update(last, w, h, false, 0, 0));
  compared.Update(last, w, h, false, 0, 0);
  for (int step = 1; step < 80; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int what = g.Below(10);
    if (what == 8) {
      told.Invalidate();
      compared.Invalidate();
    }
    const int height = what == 9 ? (h == 12 ? 16 : 12) : h;
    const int moved = what < 3 ? 1 : what < 4 ? -1 : 0;
    top = std::clamp(top + moved, 0, 100);
    std::vector<Cell> screen =
        ViewerScreen(picture, w, height, top, static_cast<std::uint8_t>(g.Below(3)));
    for (int n = g.Below(4); n > 0; --n)
      screen[static_cast<std::size_t>(g.Below(w * height))] = Cell{'#', 0x4E};
    // What changed since the last screen, widened now and then as a redrawn view widens it.
    std::vector<RowDamage> damage(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) {
      RowDamage& d = damage[static_cast<std::size_t>(r)];
      for (int c = 0; c < w; ++c) {
        const std::size_t i = static_cast<std::size_t>(r * w + c);
        if (height == h && screen[i] == last[i]) continue;
        if (d.from >= d.to) d.from = c;
        d.to = c + 1;
      }
      if (g.Below(4) == 0) d = {0, w};
    }
    told.RowsMoved(moved);
    told.RowsChanged(damage);
    compared.RowsMoved(moved);
    const std::string sent = told.Update(screen, w, height, false, 0, 0);
    EXPECT_EQ(sent, compared.Update(screen, w, height, false, 0, 0));
    term.Feed(sent);
    ASSERT_TRUE(term.Shows(screen, w, height, false, false));
    h = height;
    last = std::move(screen);
  }
}

}  // namespace
}  // namespace console
