// The strongest check of the terminal output: a real terminal emulator (libvterm) is fed every
// byte a scripted session sends, and what it shows must equal the model, cell for cell.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/recording_sink.h"
#include "vterm_colour.h"

namespace console {
namespace {

// Feeds a terminal emulator as each write arrives.
class EmulatedSink : public RecordingSink {
 public:
  EmulatedSink(int cols, int rows, bool true_colour)
      : RecordingSink(true_colour, true), vt_(vterm_new(rows, cols), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  void Write(std::string_view bytes) override {
    RecordingSink::Write(bytes);
    vterm_input_write(vt_.get(), bytes.data(), bytes.size());
  }

  VTermScreenCell Cell(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }
  std::pair<int, int> Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return {pos.col + 1, pos.row + 1};
  }

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
};

// What the terminal must show of a cell: the glyph, and the colours the glyph lets be seen
// (a blank only its background).
::testing::AssertionResult ScreensAgree(const Console& con, const EmulatedSink& term,
                                        bool true_colour) {
  for (int r = 1; r <= con.Height(); ++r) {
    for (int c = 1; c <= con.Width(); ++c) {
      const console::Cell& want = con.CellAt(c, r);
      const VTermScreenCell got = term.Cell(c, r);
      const char32_t glyph = Cp437CodePoint(want.ch);
      const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
      auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure()
               << "cell " << c << "," << r << " (byte " << int{want.ch} << ", attr "
               << int{want.attr} << "): " << what;
      };
      if (shown != glyph) return fail("shows U+" + std::to_string(shown));
      const bool blank = glyph == U' ';
      const bool blinks = want.attr & 0x80;
      const bool shows_fg = !blank;
      const bool shows_bg = true;
      std::string why;
      if (shows_fg && !SameColour(got.fg, want.attr & 0x0F, true_colour, why))
        return fail("foreground " + why);
      if (shows_bg && !SameColour(got.bg, (want.attr >> 4) & 7, true_colour, why))
        return fail("background " + why);
      if (shows_fg && bool(got.attrs.blink) != blinks) return fail("blink");
      if (got.attrs.bold || got.attrs.reverse || got.attrs.underline) return fail("rendition");
    }
  }
  return ::testing::AssertionSuccess();
}

struct Session {
  const char* name;
  int width, height;  // the window
  int term_cols;      // the terminal, as tall as the window
  bool true_colour;
  bool hide_cursor;
};

// A small deterministic generator, so a failure repeats.
struct Lcg {
  std::uint32_t s;
  std::uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

std::uint8_t SomeByte(Lcg& g) {
  static const std::uint8_t kPicked[] = {'\r', '\n', '\b', '\a', 0x00, 0xFF, 0x1B, 0x7F,
                                         0x0C, 0x09, 0xDB, 0xB0, 0xDC, 0xDF, ' ',  ' '};
  switch (g.Below(4)) {
    case 0:
      return kPicked[g.Below(sizeof kPicked)];
    case 1:
      return static_cast<std::uint8_t>(g.Below(256));
    default:
      return static_cast<std::uint8_t>(0x20 + g.Below(0x60));
  }
}

void Play(const Session& s, std::uint32_t seed) {
  EmulatedSink term(s.term_cols, s.height, s.true_colour);
  Console con(term, s.width, s.height, 1 + (seed % s.width), 1 + (seed % s.height));
  con.ConsoleClear();  // what the terminal showed before is not the model's
  if (s.hide_cursor) con.ConsoleHideCursor();
  Lcg g{seed};
  Rect saved_rect{};
  std::vector<Cell> saved;
  for (int step = 0; step < 6000; ++step) {
    const int op = g.Below(1000);
    if (op < 700) {
      con.ConsoleWrite(SomeByte(g));
    } else if (op < 800) {
      std::string text;
      for (int n = g.Below(120); n > 0; --n) text += static_cast<char>(SomeByte(g));
      con.ConsoleWrite(text);
    } else if (op < 880) {
      con.ConsoleAttr() = static_cast<std::uint8_t>(g.Below(256));
    } else if (op < 940) {
      con.ConsoleGoto(static_cast<std::uint8_t>(g.Below(s.width + 3)),
                      static_cast<std::uint8_t>(g.Below(s.height + 3)));
    } else if (op < 970) {
      con.ConsoleClearEol();
    } else if (op < 975) {
      con.ConsoleClear();
    } else if (op < 985) {
      const int l = 1 + g.Below(s.width), t = 1 + g.Below(s.height);
      saved_rect = Rect{l, t, l + g.Below(20), t + g.Below(6)};
      saved = con.ConsoleSaveRect(saved_rect);
    } else {
      con.ConsoleRestoreRect(saved_rect, saved);
    }
    if (step % 50 == 0 || step == 5999) {
      ASSERT_TRUE(ScreensAgree(con, term, s.true_colour)) << s.name << ", step " << step;
      if (!s.hide_cursor || con.Term().PendingCol() == 0) {
        ASSERT_EQ(term.Cursor(), std::make_pair(int{con.ConsoleCol()}, int{con.ConsoleRow()}))
            << s.name << ", step " << step;
      }
    }
  }
}

TEST(ConsoleVterm, TheTerminalShowsWhatTheModelHolds) {
  const Session sessions[] = {
      {"80x25, 16 colours, visible cursor", 80, 25, 80, false, false},
      {"80x25, 24-bit, hidden cursor", 80, 25, 80, true, true},
      {"80-column window on a wider terminal", 80, 25, 132, false, true},
      {"small window", 20, 6, 20, true, false},
  };
  for (const Session& s : sessions) {
    for (std::uint32_t seed : {1u, 77u, 4242u}) {
      SCOPED_TRACE(std::string(s.name) + ", seed " + std::to_string(seed));
      Play(s, seed);
      if (HasFatalFailure()) return;
    }
  }
}

// Scrolling fills the new row with the attribute's background on the terminal too, and the
// cursor ends where the model says once the program ends (the pending position).
TEST(ConsoleVterm, ScrollingAtTheBottomRightCell) {
  EmulatedSink term(80, 25, false);
  Console con(term, 80, 25);
  con.ConsoleClear();
  con.ConsoleHideCursor();
  con.ConsoleAttr() = 0x1E;
  for (int r = 0; r < 30; ++r) {
    con.ConsoleWrite(std::string(80, static_cast<char>('a' + r % 26)));
    con.ConsoleAttr() = static_cast<std::uint8_t>(0x10 * (r % 8) + 0x0F);
  }
  EXPECT_TRUE(ScreensAgree(con, term, false));
  EXPECT_EQ(con.CellAt(1, 24).ch, 'd');
  EXPECT_EQ(con.CellAt(1, 25), (console::Cell{0x20, 0x4F}));
}

// Saving the whole window moves to the alternate screen, which shows the console's cells too;
// restoring it brings back the main screen as it was, and the model gets its cells back.
TEST(ConsoleVterm, TheWholeWindowIsSavedOnTheAlternateScreen) {
  for (bool true_colour : {false, true}) {
    EmulatedSink term(80, 25, true_colour);
    Console con(term, 80, 25);
    con.ConsoleClear();
    con.ConsoleAttr() = 0x1E;
    con.ConsoleGoto(3, 4);
    con.ConsoleWrite("the shell's screen");
    const Rect whole = con.ConsoleWindow();
    const Rect part{2, 2, 10, 5};
    term.Clear();
    std::vector<Cell> small = con.ConsoleSaveRect(part);
    EXPECT_EQ(term.Bytes(), "") << "a smaller rectangle is a copy of the model";
    std::vector<Cell> saved = con.ConsoleSaveRect(whole);
    EXPECT_NE(term.Bytes().find("\x1b[?1049h"), std::string::npos);
    EXPECT_TRUE(con.OnAlternateScreen());
    EXPECT_TRUE(ScreensAgree(con, term, true_colour));

    con.ConsoleAttr() = 0x4F;
    con.ConsoleClear();
    con.ConsoleWrite("drawn on the alternate screen");
    con.ConsoleRestoreRect(part, small);
    EXPECT_TRUE(ScreensAgree(con, term, true_colour));

    term.Clear();
    con.ConsoleRestoreRect(whole, saved);
    EXPECT_EQ(term.Bytes().rfind("\x1b[?1049l", 0), 0u) << "nothing but the way back is drawn";
    EXPECT_FALSE(con.OnAlternateScreen());
    EXPECT_EQ(con.CellAt(3, 4), (console::Cell{'t', 0x1E}));
    EXPECT_TRUE(ScreensAgree(con, term, true_colour));

    // The banner goes where the cursor was at start, on the main screen.
    con.ConsoleGoto(1, 6);
    con.ConsoleAttr() = 0x0A;
    con.ConsoleWrite("banner\r\n");
    EXPECT_TRUE(ScreensAgree(con, term, true_colour));
    EXPECT_EQ(term.Cursor(), std::make_pair(1, 7));
  }
}

// The console and a whole screen shown through the same terminal: each draws right after the
// other, where and in the colours it means, and a screen shown after the console drew replaces
// the console's cells.
TEST(ConsoleVterm, TheConsoleAndTheScreenDrawThroughOneTerminal) {
  for (bool true_colour : {false, true}) {
    SCOPED_TRACE(true_colour);
    EmulatedSink sink(20, 6, true_colour);
    Terminal term(sink);
    Console con(term, 20, 6);
    con.ConsoleAttr() = 0x1E;
    con.ConsoleGoto(2, 2);
    con.ConsoleWrite("one");
    std::vector<Cell> screen(20 * 6, Cell{'.', 0x2F});
    screen.back() = Cell{'Z', 0x4C};
    term.Show(screen, 20, 6, false, 0, 0);
    con.ConsoleWrite("two");  // after "one", though the screen moved the cursor and colours
    std::string why;
    for (int c = 5; c <= 7; ++c) {
      const VTermScreenCell got = sink.Cell(c, 2);
      EXPECT_EQ(got.chars[0], static_cast<std::uint32_t>("two"[c - 5])) << c;
      EXPECT_TRUE(SameColour(got.fg, 0x0E, true_colour, why)) << why;
      EXPECT_TRUE(SameColour(got.bg, 0x01, true_colour, why)) << why;
    }
    EXPECT_EQ(sink.Cell(2, 2).chars[0], static_cast<std::uint32_t>('.'));
    term.Show(screen, 20, 6, false, 0, 0);
    for (int c = 5; c <= 7; ++c)
      EXPECT_EQ(sink.Cell(c, 2).chars[0], static_cast<std::uint32_t>('.'));
    EXPECT_EQ(sink.Cell(20, 6).chars[0], static_cast<std::uint32_t>('Z'));
  }
}

}  // namespace
}  // namespace console
