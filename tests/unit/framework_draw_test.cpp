// Drawing: what views leave in the program's screen buffer, as pictures of characters and of
// attributes.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "framework_fake_driver.h"

namespace framework_test {
namespace {

using Legend = std::vector<std::pair<std::uint8_t, char>>;

std::string Repeat(const std::string& glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

class FrameworkDraw : public ::testing::Test {
 protected:
  void SetUp() override { app_ = std::make_unique<TApplication>(driver_); }

  std::vector<std::string> Chars(int x0, int y0, int x1, int y1) const {
    return CharPicture(app_->Screen(), app_->ScreenWidth(), x0, y0, x1, y1);
  }
  std::vector<std::string> Attrs(int x0, int y0, int x1, int y1, const Legend& legend) const {
    return AttrPicture(app_->Screen(), app_->ScreenWidth(), x0, y0, x1, y1, legend);
  }

  FakeDriver driver_;
  std::unique_ptr<TApplication> app_;
};

// Blue window: active frame 1F, icons 1A, passive frame 17; desktop 71; shadow 08.
const Legend kWindowLegend = {{0x1F, 'F'}, {0x1A, 'I'}, {0x17, 'p'}, {0x71, 'd'}, {0x08, 's'}};

TEST_F(FrameworkDraw, ActiveWindowFrameTitleIconsNumberAndShadow) {
  // Desktop row 2 is screen row 3.
  TProgram::DeskTop->Insert(new TWindow(TRect(10, 2, 30, 8), "Hello", 1));
  EXPECT_EQ(Chars(10, 3, 32, 10), (std::vector<std::string>{
                                      "╔═[■]═ Hello 1═[↑]═╗░░",
                                      "║                  ║░░",
                                      "║                  ║░░",
                                      "║                  ║░░",
                                      "║                  ║░░",
                                      "╚═════════════════─┘░░",
                                      "░░░░░░░░░░░░░░░░░░░░░░",
                                  }));
  EXPECT_EQ(Attrs(10, 3, 32, 10, kWindowLegend), (std::vector<std::string>{
                                                     "FFFIFFFFFFFFFFFFIFFFdd",
                                                     "FFFFFFFFFFFFFFFFFFFFss",
                                                     "FFFFFFFFFFFFFFFFFFFFss",
                                                     "FFFFFFFFFFFFFFFFFFFFss",
                                                     "FFFFFFFFFFFFFFFFFFFFss",
                                                     "FFFFFFFFFFFFFFFFFFIIss",
                                                     "ddssssssssssssssssssss",
                                                 }));
}

TEST_F(FrameworkDraw, PassiveWindowHasSingleLineAndNoIcons) {
  auto* back = new TWindow(TRect(0, 0, 20, 6), "Back", 2);
  TProgram::DeskTop->Insert(back);
  TProgram::DeskTop->Insert(new TWindow(TRect(40, 10, 60, 16), "Front", 3));
  EXPECT_FALSE(back->GetState(sfActive));
  EXPECT_EQ(Chars(0, 1, 20, 7), (std::vector<std::string>{
                                    "┌────── Back 2─────┐",
                                    "│                  │",
                                    "│                  │",
                                    "│                  │",
                                    "│                  │",
                                    "└──────────────────┘",
                                }));
  EXPECT_EQ(Attrs(0, 1, 20, 2, kWindowLegend), (std::vector<std::string>{"pppppppppppppppppppp"}));
}

TEST_F(FrameworkDraw, LongTitleIsCutAndNumberZeroShowsNone) {
  TProgram::DeskTop->Insert(new TWindow(TRect(0, 0, 16, 4), "ABCDEFGHIJKLMNOP", 0));
  // Sixteen wide: six characters of the title, centred, a blank each side.
  EXPECT_EQ(Chars(0, 1, 16, 2), (std::vector<std::string>{"╔═[■]ABCDEF[↑]═╗"}));
}

TEST_F(FrameworkDraw, WindowHangingOffTheScreenDrawsWhatIsOnIt) {
  // The viewer's layout: one column off each side, the bottom frame row below the screen.
  auto* w = new TWindow(TRect(-1, 1, 81, 26), "ART.ANS", wnNoNumber);
  TScrollBar* h = w->StandardScrollBar(sbHorizontal | sbHandleKeyboard);
  TScrollBar* v = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
  TRect inside = w->GetExtent();
  inside.Grow(-1, -1);
  w->Insert(new TScroller(inside, h, v));
  app_->Insert(w);
  // Blue window frame 1F, icons 1A; scroller text 1E; menu bar 70.
  const Legend legend = {{0x1F, 'F'}, {0x1A, 'I'}, {0x1E, 't'}, {0x70, 'm'}};
  const std::string top = Chars(0, 1, 80, 2)[0];
  // Window column 1 is screen column 0; 82 wide, the title starts at window column 37.
  EXPECT_EQ(top, "═[■]" + Repeat("═", 31) + " ART.ANS " + Repeat("═", 32) + "[↑]═");
  EXPECT_EQ(Chars(0, 24, 80, 25)[0], std::string(80, ' '));
  EXPECT_EQ(Attrs(0, 0, 80, 1, legend)[0], std::string(80, 'm'));
  EXPECT_EQ(Attrs(0, 24, 80, 25, legend)[0], std::string(80, 't'));
  EXPECT_EQ(Attrs(0, 1, 6, 2, legend)[0], "FFIFFF");

  // Wholly off the screen, in any direction: drawing does nothing and does not fail.
  for (const TRect& r : {TRect(100, 30, 120, 40), TRect(-50, -10, -30, -2), TRect(-5, 0, 0, 5),
                         TRect(80, 0, 90, 25)}) {
    auto* off = new TWindow(r, "Off", 0);
    app_->Insert(off);
    app_->Redraw();
    TView::Destroy(off);
  }
  EXPECT_EQ(Chars(0, 1, 80, 2)[0], top);
}

TEST_F(FrameworkDraw, ShadowKeepsCharactersAndDarkensWhatIsRedrawnBehind) {
  TProgram::DeskTop->Insert(new TWindow(TRect(2, 2, 20, 8), "W", 0));
  // What is behind the shadow draws again: its characters show, still in the shadow attribute.
  TProgram::DeskTop->Background->Pattern = 'x';
  TProgram::DeskTop->Background->DrawView();
  EXPECT_EQ(Chars(20, 4, 23, 5)[0], "xxx");
  EXPECT_EQ(Attrs(20, 4, 23, 5, kWindowLegend)[0], "ssd");
  EXPECT_EQ(Chars(2, 9, 23, 10)[0], std::string(21, 'x'));
  EXPECT_EQ(Attrs(2, 9, 23, 10, kWindowLegend)[0], "dd" + std::string(18, 's') + "d");
}

TEST_F(FrameworkDraw, NoShadowsOnMonochrome) {
  TView::ShowShadows = false;
  TProgram::DeskTop->Insert(new TWindow(TRect(2, 2, 20, 8), "W", 0));
  EXPECT_EQ(Attrs(20, 4, 23, 5, kWindowLegend)[0], "ddd");
  TView::ShowShadows = true;
}

TEST_F(FrameworkDraw, StatusLineMenuBarAndDesktop) {
  // Default status line: "~Alt-X~ Exit" from column 0, the shortcut in 74; the rest blank in 70.
  EXPECT_EQ(Chars(0, 24, 12, 25)[0], " Alt-X Exit ");
  const Legend legend = {{0x70, 'n'}, {0x74, 'k'}, {0x71, 'd'}};
  EXPECT_EQ(Attrs(0, 24, 14, 25, legend)[0], "nkkkkknnnnnnnn");
  EXPECT_EQ(Attrs(0, 0, 80, 1, legend)[0], std::string(80, 'n'));
  EXPECT_EQ(Chars(0, 1, 3, 2)[0], "░░░");
  EXPECT_EQ(Attrs(0, 1, 80, 24, legend), std::vector<std::string>(23, std::string(80, 'd')));
}

TEST_F(FrameworkDraw, MenuBarTextWrittenFromOutsideStaysUntilTheBarIsRedrawn) {
  // Colours of the menu bar: 1 normal 70, 2 disabled 78, 3 shortcut 74.
  TProgram::MenuBar->WriteStr(0, 0, std::string_view("[ hi ]\0", 7), 1);
  TProgram::MenuBar->WriteChar(1, 0, ' ', 3, 1);
  TProgram::DeskTop->Insert(new TWindow(TRect(0, 0, 20, 6), "W", 0));
  app_->FlushScreen();
  EXPECT_EQ(Chars(0, 0, 7, 1)[0], "[ hi ]" + std::string(" "));
  EXPECT_EQ(app_->Screen()[6].ch, 0);
  EXPECT_EQ(app_->Screen()[1].attr, 0x74);
  EXPECT_EQ(driver_.shown[2].ch, 'h');
  TProgram::MenuBar->DrawView();
  EXPECT_EQ(Chars(0, 0, 7, 1)[0], "       ");
}

// Fills itself with one character in one attribute, as it is at the time it draws.
class Letters : public TView {
 public:
  Letters(const TRect& r, char ch, std::uint8_t attr) : TView(r), ch(ch), attr_(attr) {}
  void Draw() override {
    TDrawBuffer b;
    b.MoveChar(0, static_cast<std::uint8_t>(ch), attr_, Size.x);
    WriteLine(0, 0, Size.x, Size.y, b);
  }
  char ch;

 private:
  std::uint8_t attr_;
};

TEST_F(FrameworkDraw, APartlyCoveredViewRedrawsOnlyWhatShowsOfIt) {
  // Window A (screen columns 8-27, rows 3-10) filled by 'a' letters, with a small 'x' view in
  // front of them; window B (columns 0-15, rows 1-6) in front of A, its shadow on A's letters.
  auto* a = new TWindow(TRect(8, 2, 28, 10), "A", 0);
  auto* letters = new Letters(TRect(1, 1, 19, 7), 'a', 0x2E);
  a->Insert(letters);
  a->Insert(new Letters(TRect(12, 5, 15, 6), 'x', 0x4F));
  TProgram::DeskTop->Insert(a);
  TProgram::DeskTop->Insert(new TWindow(TRect(0, 0, 16, 6), "B", 0));
  letters->ch = 'b';
  letters->DrawView();
  const std::vector<std::string> chars = {
      "      ║bbbbbbbbbbb", "      ║bbbbbbbbbbb", "═════─┘bbbbbbbbbbb",
      "bbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbxxxbbbb", "bbbbbbbbbbbbbbbbbb",
  };
  // B's frame 1F, its corner icon 1A, the letters 2E and 4F, the shadow 08.
  const Legend legend = {{0x1F, 'F'}, {0x1A, 'I'}, {0x2E, 'L'}, {0x4F, 'X'}, {0x08, 's'}};
  const std::vector<std::string> attrs = {
      "FFFFFFFssLLLLLLLLL", "FFFFFFFssLLLLLLLLL", "FFFFFIIssLLLLLLLLL",
      "sssssssssLLLLLLLLL", "LLLLLLLLLLLXXXLLLL", "LLLLLLLLLLLLLLLLLL",
  };
  EXPECT_EQ(Chars(9, 4, 27, 10), chars);
  EXPECT_EQ(Attrs(9, 4, 27, 10, legend), attrs);
  // The same cells as drawing the whole screen again; and a write from outside Draw is cut
  // the same way.
  const std::vector<console::Cell> after_view = app_->Screen();
  app_->Redraw();
  EXPECT_EQ(app_->Screen(), after_view);
  // Colour 1 of a view in a blue window: 17.
  letters->WriteChar(0, 0, 'w', 1, 18);
  letters->WriteChar(0, 4, 'w', 1, 18);
  EXPECT_EQ(Chars(9, 4, 27, 5)[0], "      ║wwwwwwwwwww");
  EXPECT_EQ(Chars(9, 8, 27, 9)[0], "wwwwwwwwwwwxxxwwww");
  const Legend written = {{0x1F, 'F'}, {0x17, 'W'}, {0x4F, 'X'}, {0x08, 's'}};
  EXPECT_EQ(Attrs(9, 4, 27, 5, written)[0], "FFFFFFFssWWWWWWWWW");
  EXPECT_EQ(Attrs(9, 8, 27, 9, written)[0], "WWWWWWWWWWWXXXWWWW");
  EXPECT_EQ(Chars(9, 5, 27, 8), std::vector<std::string>(chars.begin() + 1, chars.begin() + 4));
}

struct BarCase {
  int value, min, max;
  const char* vertical;
  const char* horizontal;
};

class FrameworkScrollBarDraw : public FrameworkDraw,
                               public ::testing::WithParamInterface<BarCase> {};

TEST_P(FrameworkScrollBarDraw, ThumbStandsWhereTheValueIs) {
  const BarCase& c = GetParam();
  auto* w = new TWindow(TRect(0, 0, 11, 9), "", 0);
  TScrollBar* v = w->StandardScrollBar(sbVertical);
  TScrollBar* h = w->StandardScrollBar(sbHorizontal);
  TProgram::DeskTop->Insert(w);
  v->SetParams(c.value, c.min, c.max, 6, 1);
  h->SetParams(c.value, c.min, c.max, 6, 1);
  std::string column;
  for (const std::string& row : Chars(10, 2, 11, 9)) column += row;
  EXPECT_EQ(column, c.vertical);
  EXPECT_EQ(Chars(2, 9, 9, 10)[0], c.horizontal);
  // Blue window: page, arrows and thumb all 31.
  const Legend legend = {{0x31, 'b'}};
  EXPECT_EQ(Attrs(2, 9, 9, 10, legend)[0], "bbbbbbb");
}

INSTANTIATE_TEST_SUITE_P(Values, FrameworkScrollBarDraw,
                         ::testing::Values(BarCase{0, 0, 100, "▲■▒▒▒▒▼", "◄■▒▒▒▒►"},
                                           BarCase{50, 0, 100, "▲▒▒■▒▒▼", "◄▒▒■▒▒►"},
                                           BarCase{100, 0, 100, "▲▒▒▒▒■▼", "◄▒▒▒▒■►"},
                                           BarCase{13, 10, 14, "▲▒▒▒■▒▼", "◄▒▒▒■▒►"},
                                           BarCase{0, 0, 0, "▲▓▓▓▓▓▼", "◄▓▓▓▓▓►"}));

// A colour request at the end of a view's palette: the last index maps through every owner's
// palette to the application's; the index past it (or 0) is the error colour, CF, in its byte.
struct PaletteEndCase {
  const char* name;
  TView* (*make)();  // the view asked, inserted where its owners' palettes apply
  int app_palette;
  std::uint16_t request;
  std::uint16_t expected;
};

TWindow* WindowOn(int palette) {
  auto* w = new TWindow(TRect(0, 0, 20, 8), "W", 0);
  w->Palette = palette;
  TProgram::DeskTop->Insert(w);
  return w;
}

TDialog* DialogOn(int palette) {
  auto* d = new TDialog(TRect(0, 0, 30, 10), "D");
  d->Palette = palette;
  TProgram::DeskTop->Insert(d);
  return d;
}

TView* FrameOfBlueWindow() {
  return WindowOn(wpBlueWindow)->Frame;
}
TView* BarOfCyanWindow() {
  return WindowOn(wpCyanWindow)->StandardScrollBar(sbVertical);
}
TView* ScrollerOfGrayWindow() {
  TWindow* w = WindowOn(wpGrayWindow);
  auto* s = new TScroller(TRect(1, 1, 10, 5), nullptr, nullptr);
  w->Insert(s);
  return s;
}
template <int Palette>
TView* ButtonOfDialog() {
  auto* b = new TButton(TRect(2, 2, 12, 4), "O~K~", cmOK, bfNormal);
  DialogOn(Palette)->Insert(b);
  return b;
}
TView* PlainViewOfBlueWindow() {
  auto* v = new TView(TRect(1, 1, 5, 2));
  WindowOn(wpBlueWindow)->Insert(v);
  return v;
}
TView* PlainViewOfProgram() {
  auto* v = new TView(TRect(0, 1, 5, 2));
  TProgram::Application->Insert(v);
  return v;
}
TView* StatusLineOfProgram() {
  return TProgram::StatusLine;
}

void PrintTo(const PaletteEndCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameworkPaletteEnd : public FrameworkDraw,
                            public ::testing::WithParamInterface<PaletteEndCase> {};

TEST_P(FrameworkPaletteEnd, LastIndexMapsAndThePastOneIsTheErrorColour) {
  const PaletteEndCase& c = GetParam();
  TView* v = c.make();
  const int saved = TProgram::AppPalette;
  TProgram::AppPalette = c.app_palette;
  const std::uint16_t got = v->GetColor(c.request);
  TProgram::AppPalette = saved;
  EXPECT_EQ(got, c.expected) << std::hex << got;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FrameworkPaletteEnd,
    ::testing::Values(
        // Frame 1,1,2,2,3: its 5 is the blue window's 3, the application's 10.
        PaletteEndCase{"FrameLast", &FrameOfBlueWindow, apColor, 5, 0x1A},
        PaletteEndCase{"FramePast", &FrameOfBlueWindow, apColor, 6, kErrorAttr},
        // Scroll bar 4,5,5: its 3 is the cyan window's 5, the application's 20.
        PaletteEndCase{"BarLast", &BarOfCyanWindow, apColor, 3, 0x13},
        PaletteEndCase{"BarPast", &BarOfCyanWindow, apColor, 4, kErrorAttr},
        PaletteEndCase{"BarZero", &BarOfCyanWindow, apColor, 0, kErrorAttr},
        // Both bytes of a request: the low one last, the high one past the end.
        PaletteEndCase{"BarPair", &BarOfCyanWindow, apColor, 0x0403, 0xCF13},
        PaletteEndCase{"ScrollerLast", &ScrollerOfGrayWindow, apColor, 2, 0x7F},
        PaletteEndCase{"ScrollerPast", &ScrollerOfGrayWindow, apColor, 3, kErrorAttr},
        // Button's 8 (shadow) is the dialog's 15: application 46 gray, 78 blue.
        PaletteEndCase{"GrayButtonLast", &ButtonOfDialog<dpGrayDialog>, apColor, 8, 0x70},
        PaletteEndCase{"BlueButtonLast", &ButtonOfDialog<dpBlueDialog>, apColor, 8, 0x10},
        PaletteEndCase{"ButtonPast", &ButtonOfDialog<dpGrayDialog>, apColor, 9, kErrorAttr},
        PaletteEndCase{"ButtonFar", &ButtonOfDialog<dpGrayDialog>, apColor, 255, kErrorAttr},
        // A view without a palette asks its window's: the blue window's 8 is application 15.
        PaletteEndCase{"WindowLast", &PlainViewOfBlueWindow, apColor, 8, 0x1F},
        PaletteEndCase{"WindowPast", &PlainViewOfBlueWindow, apColor, 9, kErrorAttr},
        PaletteEndCase{"StatusLast", &StatusLineOfProgram, apColor, 6, 0x24},
        PaletteEndCase{"StatusPast", &StatusLineOfProgram, apColor, 7, kErrorAttr},
        // Straight to the application's 135 entries, in each of its three palettes.
        PaletteEndCase{"ColourLast", &PlainViewOfProgram, apColor, 135, 0x1E},
        PaletteEndCase{"BlackWhiteLast", &PlainViewOfProgram, apBlackWhite, 135, 0x70},
        PaletteEndCase{"MonochromeLast", &PlainViewOfProgram, apMonochrome, 135, 0x70},
        PaletteEndCase{"ApplicationPast", &PlainViewOfProgram, apColor, 136, kErrorAttr},
        PaletteEndCase{"MonochromePast", &PlainViewOfProgram, apMonochrome, 136, kErrorAttr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameworkDraw, MessageBoxOnAnEightyByTwentyFiveScreen) {
  std::vector<std::string> chars, attrs;
  driver_.Check([&] {
    chars = Chars(20, 7, 62, 17);
    attrs = Attrs(20, 7, 62, 17,
                  {{0x7F, 'F'},
                   {0x7A, 'I'},
                   {0x70, 't'},
                   {0x2F, 'B'},
                   {0x2E, 'K'},
                   {0x71, 'd'},
                   {0x08, 's'}});
  });
  driver_.Key(kbEnter);
  EXPECT_EQ(MessageBox("\x03Hello there", mfInformation | mfOKButton), cmOK);
  EXPECT_EQ(chars, (std::vector<std::string>{
                       "╔═[■]════════ Information ═════════════╗░░",
                       "║                                      ║░░",
                       "║              Hello there             ║░░",
                       "║                                      ║░░",
                       "║                                      ║░░",
                       "║                                      ║░░",
                       "║                  OK   ▄              ║░░",
                       "║                ▀▀▀▀▀▀▀▀              ║░░",
                       "╚══════════════════════════════════════╝░░",
                       "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                   }));
  EXPECT_EQ(attrs, (std::vector<std::string>{
                       "FFFIFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFdd",
                       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFss",
                       "FFF" + std::string(35, 't') + "FFss",
                       "FFF" + std::string(35, 't') + "FFss",
                       "FFF" + std::string(35, 't') + "FFss",
                       "FFF" + std::string(35, 't') + "FFss",
                       "FFFFFFFFFFFFFFFtBBBBKBBBtFFFFFFFFFFFFFFFss",
                       "FFFFFFFFFFFFFFF" + std::string(10, 't') + "FFFFFFFFFFFFFFFss",
                       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFss",
                       "ddssssssssssssssssssssssssssssssssssssssss",
                   }));
  // Once closed, the box is gone from the screen.
  EXPECT_EQ(Chars(20, 7, 62, 8)[0], Repeat("░", 42));
}

// A picture row of cells "ABC" in attributes 1, 2, 3, seen through windows placed anywhere on
// it: its own cells where it has them, blanks in the fill attribute elsewhere.
TEST(FrameworkDrawBuffer, PictureRowFillsWhereTheRowHasNoCell) {
  const std::vector<std::uint8_t> pairs = {'A', 1, 'B', 2, 'C', 3};
  struct Case {
    int col, width;
    std::string chars, attrs;  // '.' a blank, attribute F the fill
  };
  const Case cases[] = {
      {0, 5, "ABC..", "123FF"}, {1, 2, "BC", "23"},      {2, 3, "C..", "3FF"},
      {3, 2, "..", "FF"},       {-2, 4, "..AB", "FF12"}, {-9, 3, "...", "FFF"},
  };
  for (const Case& c : cases) {
    TDrawBuffer buf;
    buf.MoveRow(pairs, c.col, c.width, 0x0F);
    std::string chars, attrs;
    for (int i = 0; i < c.width; ++i) {
      chars += buf[i].ch == ' ' ? '.' : static_cast<char>(buf[i].ch);
      attrs += buf[i].attr == 0x0F ? 'F' : static_cast<char>('0' + buf[i].attr);
    }
    EXPECT_EQ(chars, c.chars) << "col " << c.col;
    EXPECT_EQ(attrs, c.attrs) << "col " << c.col;
  }
  TDrawBuffer empty;
  empty.MoveRow({}, 0, 3, 0x0F);
  EXPECT_EQ(empty[2], (console::Cell{' ', 0x0F}));
}

}  // namespace
}  // namespace framework_test
