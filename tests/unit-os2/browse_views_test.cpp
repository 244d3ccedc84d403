// The browser's views without a terminal: the picture of cells drawn into rows, the full view's
// pager keys, play's schedule on a model console, the info panel's lines, the list's columns and
// the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "browse/browse_options.h"
#include "browse/canvas_view.h"
#include "browse/full_view.h"
#include "browse/info_panel.h"
#include "browse/list_columns.h"
#include "browse/play_view.h"
#include "formats/motion.h"

namespace {

using browse::CanvasView;
using namespace std::chrono_literals;

// A w x h canvas whose cell (x, y) holds character 'A' + (x + y) % 26 in attribute x % 256.
std::shared_ptr<formats::Canvas> Numbered(int w, int h, std::uint8_t fill = 0x1F) {
  auto c = std::make_shared<formats::Canvas>();
  // Every cell is overwritten below, so this value shows up just where a view draws past the
  // picture's edge.
  c->fill_attr = fill;
  c->Resize(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // A cell is two bytes, character then attribute, row after row. In a picture 3 wide, cell
      // (1, 1) starts at (1 x 3 + 1) x 2 = 8 and holds 'C'.
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                              static_cast<std::size_t>(x)) *
                             2;
      c->cells[at] = static_cast<std::uint8_t>('A' + (x + y) % 26);
      c->cells[at + 1] = static_cast<std::uint8_t>(x);
    }
  }
  return c;
}

// The row and column name the picture cell that lands at the left end of the buffer; width is the
// number of cells to draw.
struct RowCase {
  int row, col, width;
  std::string chars;  // expected characters, '.' for a blank in the fill attribute
};

// In the case {0, 2, 4} a single column of the picture is left, so 'C' is followed by three
// blanks. A row above or below the picture, or a column past its right edge, gives blanks
// throughout and must not read outside the cells.
TEST(BrowseCanvasRow, CellsThenFillPastTheEdges) {
  const auto canvas = Numbered(3, 2);
  const RowCase cases[] = {
      {0, 0, 5, "ABC.."}, {1, 0, 3, "BCD"}, {0, 2, 4, "C..."},
      {2, 0, 3, "..."},   {0, 3, 2, ".."},  {-1, 0, 2, ".."},
  };
  for (const RowCase& c : cases) {
    TDrawBuffer buf;
    browse::DrawCanvasRow(canvas.get(), c.row, c.col, c.width, buf);
    for (int i = 0; i < c.width; ++i) {
      const char want = c.chars[static_cast<std::size_t>(i)];
      SCOPED_TRACE("row " + std::to_string(c.row) + " col " + std::to_string(c.col) + " cell " +
                   std::to_string(i));
      if (want == '.') {
        EXPECT_EQ(buf[i].ch, ' ');
        EXPECT_EQ(buf[i].attr, 0x1F);
      } else {
        EXPECT_EQ(buf[i].ch, want);
        EXPECT_EQ(buf[i].attr, c.col + i);  // the picture's own attribute, no palette
      }
    }
  }
}

// A text screen has the 16 VGA colours: a picture's own palette and its 24-bit colours show as
// the nearest of them (8 backgrounds unless iCE, where blink stays blink).
TEST(BrowseCanvasRow, OwnColoursShowAsTheNearestOfSixteen) {
  struct Case {
    const char* name;
    bool ice;
    bool palette;          // colour 1 is a light yellow, colour 4 near white
    std::uint8_t attr;     // of the one cell
    std::uint32_t fg, bg;  // its 24-bit colours, or formats::Canvas::kPaletteColour
    std::uint8_t shown;
  };
  constexpr std::uint32_t kAttr = formats::Canvas::kPaletteColour;
  const Case cases[] = {
      {"plain", false, false, 0x9E, kAttr, kAttr, 0x9E},
      {"palette", false, true, 0x41, kAttr, kAttr, 0x7E},
      {"palette iCE", true, true, 0x41, kAttr, kAttr, 0xFE},
      {"24-bit", false, false, 0x07, 0xF0F050, 0x0000A0, 0x1E},
      {"24-bit light red on 8 backgrounds", false, false, 0x07, 0xF0F050, 0xFF5050, 0x6E},
      {"24-bit bright background iCE", true, false, 0x07, 0xF0F050, 0xFF5050, 0xCE},
      {"24-bit keeps blink", false, false, 0x87, 0x000000, kAttr, 0x80},
      {"24-bit foreground only", false, false, 0x12, 0x55FF55, kAttr, 0x1A},
  };
  for (const Case& c : cases) {
    formats::Canvas canvas;
    canvas.Resize(1, 1);
    canvas.cells = {'X', c.attr};
    canvas.ice = c.ice;
    if (c.palette) {
      std::array<std::uint32_t, 16> palette = formats::kVgaPalette;
      palette[1] = 0xFFC050;
      palette[4] = 0xF0F0F0;
      canvas.palette = palette;
    }
    if (c.fg != kAttr || c.bg != kAttr) canvas.SetRgb(0, 0, c.fg, c.bg);
    TDrawBuffer buf;
    browse::DrawCanvasRow(&canvas, 0, 0, 1, buf);
    EXPECT_EQ(buf[0], (console::Cell{'X', c.shown})) << c.name;
  }
}

// A text screen draws code page 437: a piece of another character set shows its characters as
// 437's same characters where 437 has them (an Amiga font's \xE9 is e-acute, 437's 0x82; code
// page 737's \x98 is alpha, 437's 0xE0), the others and every PC piece's bytes stay as they are.
TEST(BrowseCanvasRow, AnotherCharacterSetShowsAsCodePage437sSameCharacters) {
  struct Case {
    const char* font_name;
    std::uint8_t shown[4];  // of the bytes E9 DB 98 FF
  };
  const Case cases[] = {
      {"", {0xE9, 0xDB, 0x98, 0xFF}},
      {"Amiga Topaz 2+", {0x82, 0xDB, 0x98, 0x98}},  // U+00DB has no 437 byte; FF y-diaeresis
      {"IBM VGA 737", {0xE9, 0xDB, 0xE0, 0xFF}},     // omega-tonos has none; FF a blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font_name);
    formats::Canvas canvas;
    canvas.Resize(4, 1);
    canvas.cells = {0xE9, 7, 0xDB, 7, 0x98, 7, 0xFF, 7};
    canvas.font_name = c.font_name;
    TDrawBuffer buf;
    browse::DrawCanvasRow(&canvas, 0, 0, 4, buf);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buf[i], (console::Cell{c.shown[i], 0x07})) << i;
  }
}

// Without a canvas there is no fill attribute to take, so the blanks use 0x07.
TEST(BrowseCanvasRow, NoCanvasIsBlank) {
  TDrawBuffer buf;
  browse::DrawCanvasRow(nullptr, 0, 0, 4, buf);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buf[i], (console::Cell{' ', 0x07}));
}

TEST(BrowseCanvasView, ScrollingStaysInsideThePicture) {
  struct Case {
    int w, h, to_x, to_y, want_x, want_y;
  };
  const Case cases[] = {
      {160, 50, 1000, 1000, 80, 25},
      {160, 50, -5, -5, 0, 0},
      {160, 50, 30, 7, 30, 7},
      {40, 10, 20, 20, 0, 0},  // smaller than the view: stays at the top-left
  };
  for (const Case& c : cases) {
    CanvasView view(TRect(0, 0, 80, 25));
    view.SetCanvas(Numbered(c.w, c.h));
    view.ScrollTo(c.to_x, c.to_y);
    EXPECT_EQ(view.Delta, (TPoint{c.want_x, c.want_y})) << c.w << "x" << c.h;
  }
}

// The full view on an 80 x 25 screen: the picture gets 80 x 24, the bottom row is the footer.
TEST(BrowseFullView, PagerKeysMoveThroughAWideTallPicture) {
  struct Case {
    std::vector<std::uint16_t> keys;
    TPoint want;
  };
  const Case cases[] = {
      {{kbDown, kbDown, kbUp}, {0, 1}},
      {{'j', 'j', 'j', 'k'}, {0, 2}},
      {{kbPgDn}, {0, 23}},
      {{' ', ' ', 'b'}, {0, 13}},  // the second page stops at the bottom, row 36
      {{kbEnd}, {0, 36}},
      {{'G', 'g'}, {0, 0}},
      {{kbEnd, kbPgDn}, {0, 36}},
      {{kbRight, kbRight, kbLeft}, {1, 0}},
      {{kbCtrlRight, kbCtrlRight, kbCtrlRight}, {80, 0}},  // 160 columns: at most 80 across
      {{'l', 'l', 'h'}, {1, 0}},
      {{kbCtrlRight, kbHome}, {0, 0}},
      {{'d', 'd'}, {0, 24}},  // half the 24 rows
      {{'d', 'd', 'd', 'd', 'u'}, {0, 24}},
      {{0x2106, 0x2106}, {0, 36}},  // Ctrl-F twice, stopped at the bottom
      {{kbEnd, 0x3002}, {0, 13}},   // Ctrl-B
  };
  for (const Case& c : cases) {
    browse::FullView view(TRect(0, 0, 80, 25), Numbered(160, 60), "WIDE.BIN", {});
    for (std::uint16_t key : c.keys) EXPECT_TRUE(view.Key(key));
    EXPECT_EQ(view.Picture()->Delta, c.want) << "after " << c.keys.size() << " keys";
  }
}

TEST(BrowseFullView, IceFollowsThePictureAndTheKeyTogglesIt) {
  std::vector<bool> told;
  auto canvas = Numbered(80, 10);
  canvas->ice = true;
  browse::FullView view(TRect(0, 0, 80, 25), canvas, "ICE.ANS",
                        [&told](bool on) { told.push_back(on); });
  EXPECT_TRUE(view.Ice());
  EXPECT_TRUE(view.Key('i'));
  EXPECT_FALSE(view.Ice());
  EXPECT_TRUE(view.Key('i'));
  EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(view.Key('x'));
}

// A clock the test moves.
struct FakeClock {
  std::chrono::nanoseconds now{0};
  browse::Playback::Clock Fn() {
    return [this] { return now; };
  }
};

std::vector<std::uint8_t> Bytes(std::string_view s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

std::string TopRow(const browse::Playback& p, int count) {
  std::string row;
  for (int x = 0; x < count; ++x) row += static_cast<char>(p.CellAt(x, 0).ch);
  return row;
}

TEST(BrowsePlayback, PlaysWhatIsDueAtTheLinesPace) {
  // 9600 baud: 960 bytes a second, byte k due k x 1.0417 ms after the start.
  struct Case {
    std::chrono::nanoseconds at;
    std::size_t played;
  };
  const Case steps[] = {{0ms, 1}, {1ms, 1}, {5ms, 5}, {40ms, 39}, {80ms, 77}, {250ms, 200}};
  FakeClock clock;
  browse::Playback play(std::vector<std::uint8_t>(200, 'x'), 80, false, 9600, clock.Fn());
  for (const Case& s : steps) {
    clock.now = s.at;
    play.Step();
    EXPECT_EQ(play.Played(), s.played) << "at " << s.at.count() / 1000000 << " ms";
  }
  EXPECT_TRUE(play.Done());
}

TEST(BrowsePlayback, StopsAtEndOfTextAndDrawsAsTheAnimationsRead) {
  FakeClock clock;
  browse::Playback play(Bytes("\x1b[1;31mAB\x1b[2CZ\x1a"
                              "after"),
                        80, false, 0, clock.Fn());
  EXPECT_EQ(play.Total(), 14u);
  play.Step();
  EXPECT_TRUE(play.Done());
  EXPECT_EQ(TopRow(play, 6), "AB  Z ");
  EXPECT_EQ(play.CellAt(0, 0).attr, 0x0C);
}

// The browser plays as quire-play and the animations do: a bare LF starts the next line at its
// first column, and FF clears.
TEST(BrowsePlayback, BareLineFeedsStartTheNextLine) {
  FakeClock clock;
  browse::Playback play(Bytes("AB\nCD\x0c\nEF"), 80, false, 0, clock.Fn());
  play.Step();
  EXPECT_TRUE(play.Done());
  EXPECT_EQ(TopRow(play, 3), "   ");
  std::string second;
  for (int x = 0; x < 3; ++x) second += static_cast<char>(play.CellAt(x, 1).ch);
  EXPECT_EQ(second, "EF ");
}

// What the browser's play shows at the end is the last frame the animations export.
TEST(BrowsePlayback, EndsOnTheCellsTheAnimationsEndOn) {
  const std::string art =
      "\x1b[1;31mAB\x0c"
      "CD\x1b[3;5H\x1b[5;44mZ\x1b[1;1HX\x1b[0;38;2;1;2;3mQ";
  FakeClock clock;
  browse::Playback play(Bytes(art), 80, false, 9600, clock.Fn());
  play.SkipToEnd();
  ASSERT_TRUE(play.Done());
  formats::Canvas look;
  formats::MotionOptions options;
  options.baud = 0;
  options.blink = false;  // the terminal blinks the browser's cells itself
  formats::Motion motion(look, {reinterpret_cast<const std::uint8_t*>(art.data()), art.size()},
                         options);
  formats::Frame frame, last;
  while (motion.Next(frame)) last = frame;
  ASSERT_NE(last.picture, nullptr);
  const formats::Canvas& c = *last.picture;
  ASSERT_EQ(play.Rows(), c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      EXPECT_EQ(play.CellAt(x, y).ch, c.Char(x, y)) << x << "," << y;
      EXPECT_EQ(play.CellAt(x, y).attr, c.Attr(x, y)) << x << "," << y;
    }
  EXPECT_EQ(play.CellAt(0, 0).ch, 'X');
}

TEST(BrowsePlayback, PauseHoldsAndResumesWithoutABurst) {
  FakeClock clock;
  browse::Playback play(std::vector<std::uint8_t>(1000, 'x'), 80, false, 9600, clock.Fn());
  play.Step();
  play.SetPaused(true);
  clock.now = 1s;
  EXPECT_FALSE(play.Step());
  EXPECT_EQ(play.Played(), 1u);
  play.SetPaused(false);
  play.Step();
  EXPECT_EQ(play.Played(), 2u);  // the schedule starts again from the resume
  clock.now = 1s + 10ms;
  play.Step();
  EXPECT_EQ(play.Played(), 11u);
}

TEST(BrowsePlayback, ALongStallStartsTheScheduleAgain) {
  FakeClock clock;
  browse::Playback play(std::vector<std::uint8_t>(5000, 'x'), 80, false, 300, clock.Fn());
  play.Step();
  clock.now = 60s;  // the program was stopped: no 1800-byte burst
  play.Step();
  EXPECT_LE(play.Played(), 3u);
}

TEST(BrowsePlayback, SkipAndUnpacedSteps) {
  FakeClock clock;
  const std::size_t big = browse::Playback::kUnpacedStep * 2 + 5;
  browse::Playback fast(std::vector<std::uint8_t>(big, 'x'), 80, false, 0, clock.Fn());
  fast.Step();
  EXPECT_EQ(fast.Played(), browse::Playback::kUnpacedStep);
  browse::Playback slow(std::vector<std::uint8_t>(big, 'x'), 80, false, 300, clock.Fn());
  slow.SkipToEnd();
  EXPECT_TRUE(slow.Done());
  EXPECT_EQ(slow.Played(), big);
}

// End on a long file plays the rest a bounded step per pass, through a pause and whatever the
// pace, so the keys are read between steps instead of after the whole file.
TEST(BrowsePlayback, TheWayToTheEndGoesInBoundedSteps) {
  FakeClock clock;
  const std::size_t step = browse::Playback::kSkipStep;
  const std::size_t big = step * 3 + 7;
  browse::Playback play(std::vector<std::uint8_t>(big, 'x'), 80, false, 300, clock.Fn());
  play.SetPaused(true);
  play.SkipToEnd();
  EXPECT_EQ(play.Played(), step);
  EXPECT_TRUE(play.Skipping());
  EXPECT_TRUE(play.Hurrying());
  std::size_t passes = 1;
  while (!play.Done()) {
    const std::size_t before = play.Played();
    ASSERT_TRUE(play.Step());
    EXPECT_LE(play.Played() - before, step);
    ++passes;
  }
  EXPECT_EQ(passes, 4u);
  EXPECT_EQ(play.Played(), big);
  EXPECT_FALSE(play.Hurrying());
}

TEST(BrowsePlayView, PaceKeysWalkTheRates) {
  FakeClock clock;
  browse::PlayView view(TRect(0, 0, 80, 25), Bytes("hello"), "HELLO.ANS", 9600, false, clock.Fn(),
                        {});
  struct Case {
    std::uint16_t key;
    std::uint32_t baud;
  };
  const Case cases[] = {{'+', 14400}, {kbRight, 19200}, {'-', 14400}, {kbLeft, 9600},
                        {'-', 2400},  {'-', 1200},      {'-', 300},   {'-', 300}};
  for (const Case& c : cases) {
    EXPECT_TRUE(view.Key(c.key));
    EXPECT_EQ(view.Play().Baud(), c.baud);
  }
  for (int i = 0; i < 20; ++i) view.Key('+');
  EXPECT_EQ(view.Play().Baud(), 0u);  // past 115200: unpaced
  EXPECT_TRUE(view.Key(kbEnd));
  EXPECT_TRUE(view.Play().Done());
}

formats::SauceRecord Record() {
  formats::SauceRecord s;
  s.title = "Blue Lagoon";
  s.author = "artist";
  s.group = "crew";
  s.date = "19960704";
  s.data_type = 1;
  s.file_type = 1;
  s.tinfo = {80, 25, 0, 0};
  // Bit 0 is iCE and the next two bits are the letter spacing, where 1 means 8 pixels.
  s.flags = 0x03;  // iCE, 8-pixel letters
  s.font_name = "IBM VGA";
  s.comments = {"first line", "second line"};
  return s;
}

// Compares whole lines, so a wrong label width or a trailing blank counts as missing.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

TEST(BrowseInfoPanel, EverySauceFieldHasALine) {
  formats::Loaded loaded;
  loaded.kind = formats::ArtKind::kAnsi;
  loaded.canvas.Resize(80, 25);
  loaded.sauce = Record();
  const auto lines = browse::InfoLines("LAGOON.ANS", 4321, loaded);
  // Labels are padded to nine columns, the date gains dashes and comment lines are set in by one
  // blank. The Width and Lines entries come from the record, the Picture entry from the canvas.
  const std::string want[] = {
      "Name     LAGOON.ANS", "Size     4321 bytes", "Title    Blue Lagoon", "Author   artist",
      "Group    crew",       "Date     1996-07-04", "Width    80",          "Lines    25",
      "Font     IBM VGA",    "iCE      yes",        "Spacing  8 pixels",    " first line",
      " second line",        "Picture  80 x 25",
  };
  for (const std::string& w : want) EXPECT_TRUE(Has(lines, w)) << w;
}

// The panel says when the piece is drawn with a font or colours of its own, which the cell views
// can only come near.
TEST(BrowseInfoPanel, OwnFontsAndColoursHaveALine) {
  auto font = std::make_shared<formats::Font>();
  font->name = "XBin font";
  font->height = 8;
  font->glyph_count = 512;
  struct Case {
    const char* name;
    std::shared_ptr<const formats::Font> font;
    std::string font_name;
    bool palette, rgb;
    std::vector<std::string> lines;  // the lines of these kinds, in order
  };
  const Case cases[] = {
      {"plain", nullptr, "", false, false, {}},
      {"own font and palette",
       font,
       "IBM VGA50",
       true,
       false,
       {"Glyphs   its own, XBin font, 8 x 8, 512 glyphs",
        "Colours  its own palette, shown as the nearest of 16"}},
      {"named font, 24-bit",
       nullptr,
       "Amiga Topaz 2",
       false,
       true,
       {"Glyphs   Amiga Topaz 2", "Colours  24-bit, shown as the nearest of 16"}},
      {"both colours",
       nullptr,
       "",
       true,
       true,
       {"Colours  its own palette and 24-bit, shown as the nearest of 16"}},
  };
  for (const Case& c : cases) {
    formats::Loaded loaded;
    loaded.kind = formats::ArtKind::kXBin;
    loaded.canvas.Resize(2, 1);
    loaded.canvas.font = c.font;
    loaded.canvas.font_name = c.font_name;
    if (c.palette) loaded.canvas.palette = formats::kVgaPalette;
    if (c.rgb) loaded.canvas.SetRgb(1, 0, 0x123456, formats::Canvas::kPaletteColour);
    std::vector<std::string> got;
    for (const std::string& line : browse::InfoLines("A.XB", 10, loaded))
      if (line.rfind("Glyphs", 0) == 0 || line.rfind("Colours", 0) == 0) got.push_back(line);
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(BrowseInfoPanel, OtherFilesShowKindSizeAndWhy) {
  formats::Loaded loaded;
  loaded.kind = formats::ArtKind::kOther;
  loaded.error = "not a picture";
  const auto lines = browse::InfoLines("SETUP.EXE", 1, loaded);
  // One byte is written in the singular.
  EXPECT_TRUE(Has(lines, "Size     1 byte"));
  EXPECT_TRUE(Has(lines, "Error    not a picture"));
  EXPECT_TRUE(Has(lines, "No SAUCE record"));
  // The search is tied to position 0, so it gives 0 just when the line begins with "Picture". With
  // nothing drawn there is no picture size to show.
  for (const std::string& l : lines) EXPECT_NE(l.rfind("Picture", 0), 0u) << l;
}

// The name column as wide as the longest name in view, within a bound that leaves the SAUCE
// columns their room; the rest goes to title, author and group.
TEST(BrowseListColumns, NamesTakeWhatTheyNeedAndSauceTheRest) {
  struct Case {
    int width, longest;
    browse::ListColumns want;  // name, size, title, author, group
  };
  const Case cases[] = {
      {78, 12, {12, 8, 23, 14, 16}},   // 80 columns, 8.3 names
      {78, 2, {4, 8, 27, 17, 17}},     // at least "Name"
      {78, 60, {35, 8, 13, 8, 9}},     // a long name is cut, the SAUCE columns stay
      {56, 12, {12, 8, 13, 8, 10}},    // beside an 82-column preview at 140 columns
      {118, 12, {12, 8, 41, 26, 26}},  // 120 columns
      {54, 12, {44, 8, 0, 0, 0}},      // too narrow for SAUCE: the name takes it all
      {20, 5, {10, 8, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const browse::ListColumns got = browse::ListColumns::For(c.width, c.longest);
    SCOPED_TRACE(std::to_string(c.width) + " wide, names of " + std::to_string(c.longest));
    EXPECT_EQ(got.name, c.want.name);
    EXPECT_EQ(got.size, c.want.size);
    EXPECT_EQ(got.title, c.want.title);
    EXPECT_EQ(got.author, c.want.author);
    EXPECT_EQ(got.group, c.want.group);
  }
  for (int width = 1; width <= 300; ++width) {
    for (int longest : {0, 12, 40, 255}) {
      const browse::ListColumns c = browse::ListColumns::For(width, longest);
      const int used =
          1 + c.name + 1 + c.size + (c.title > 0 ? 3 + c.title + c.author + c.group : 0);
      EXPECT_LE(used, std::max(width, 11)) << width << " " << longest;
      EXPECT_GT(c.name, 0) << width;
      if (c.title > 0) {
        EXPECT_GE(c.title + c.author + c.group, browse::ListColumns::kMinSauce);
      }
    }
  }
}

TEST(BrowseListColumns, TextTooLongForItsColumnEndsInTheCutMark) {
  const std::tuple<std::string, int, std::string> cases[] = {
      {"Bright Lagoon", 13, "Bright Lagoon"},
      {"Bright Lagoon", 12, "Bright Lago\xAF"},
      {"Bright Lagoon", 1, "\xAF"},
      {"Bright Lagoon", 0, ""},
      {"", 5, ""},
  };
  for (const auto& [text, width, want] : cases) {
    EXPECT_EQ(browse::CutToWidth(text, width), want) << text << " in " << width;
  }
}

TEST(BrowseListColumns, SizesShortenByUnits) {
  // Up to five digits are written out, then the size is divided by 1024 and rounded down: 100000 /
  // 1024 is 97.6, shown as 97K. T is the largest unit, so 2 to the power 50 stays 1024T.
  const std::pair<std::uint64_t, const char*> cases[] = {{0, "0"},
                                                         {99999, "99999"},
                                                         {100000, "97K"},
                                                         {9999ull << 10, "9999K"},
                                                         {64ull << 20, "64M"},
                                                         {10ull << 30, "10G"},
                                                         {1ull << 50, "1024T"}};
  for (const auto& [size, want] : cases) EXPECT_EQ(browse::SizeColumn(size), want) << size;
}

TEST(BrowseCommandLine, OptionsPathAndMistakes) {
  using Action = browse::BrowseCommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string path;
    std::uint32_t baud;
  };
  const Case cases[] = {
      {{}, Action::kRun, ".", 9600},
      {{"packs"}, Action::kRun, "packs", 9600},
      {{"--baud", "300", "a.zip"}, Action::kRun, "a.zip", 300},
      {{"--baud=unpaced"}, Action::kRun, ".", 0},
      {{"--help"}, Action::kHelp, ".", 9600},
      {{"--baud", "fast"}, Action::kUsageError, "", 0},
      {{"--baud"}, Action::kUsageError, "", 0},
      {{"--colour"}, Action::kUsageError, "", 0},
      {{"a", "b"}, Action::kUsageError, "", 0},
      {{"--", "-odd-name"}, Action::kRun, "-odd-name", 9600},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage{"quire-browse"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    const auto r = browse::ParseBrowseCommandLine(static_cast<int>(storage.size()), argv.data());
    EXPECT_EQ(r.action, c.action) << storage.back();
    if (c.action == Action::kRun) {
      EXPECT_EQ(r.path, c.path);
      EXPECT_EQ(r.baud, c.baud);
    } else if (c.action == Action::kUsageError) {
      EXPECT_FALSE(r.error.empty());
    }
  }
}

}  // namespace
