// The viewer's screen as the framework draws it, on a scripted terminal: the picture window's
// place and rows, scrolling by keys and the wheel, resizing, and the credits during a start-up box.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/recording_sink.h"
#include "console/terminal_driver.h"
#include "framework/framework.h"
#include "support/platform.h"
#include "viewer/credits.h"
#include "viewer/picture_view.h"
#include "viewer/picture_window.h"
#include "viewer/viewer_app.h"

namespace {

namespace fs = std::filesystem;
using console::InputEvent;
using console::InputKind;

// A terminal that answers Wait from a script, one step per call, and keeps every screen shown.
// Once the script is used up it sends Esc and Enter in turn, so every loop ends.
class ScriptedDriver : public console::TerminalDriver {
 public:
  ScriptedDriver(int w, int h) : w_(w), h_(h) {}

  int Width() const override { return w_; }
  int Height() const override { return h_; }
  std::vector<InputEvent> Wait(int) override {
    if (script.empty()) {
      exhausted_ = !exhausted_;
      return {Key(exhausted_ ? 0x011B : 0x1C0D)};
    }
    std::vector<InputEvent> step = script.front();
    script.pop_front();
    for (const InputEvent& e : step) {
      if (e.kind == InputKind::kResize) {
        w_ = e.x;
        h_ = e.y;
      }
    }
    return step;
  }
  void Show(std::span<const console::Cell> cells, int width, int height, bool, int, int) override {
    shown.emplace_back(cells.begin(), cells.end());
    shown_width = width;
    shown_height = height;
  }
  void Invalidate() override {}
  std::uint32_t NowMs() const override { return 0; }
  void Shutdown() override { shut_down = true; }

  static InputEvent Key(std::uint16_t code) {
    InputEvent e;
    e.kind = InputKind::kKey;
    e.key_code = code;
    return e;
  }
  static InputEvent Wheel(bool down, int x, int y) {
    InputEvent e;
    e.kind = down ? InputKind::kWheelDown : InputKind::kWheelUp;
    e.x = x;
    e.y = y;
    return e;
  }
  static InputEvent Resize(int w, int h) {
    InputEvent e;
    e.kind = InputKind::kResize;
    e.x = w;
    e.y = h;
    return e;
  }

  std::deque<std::vector<InputEvent>> script;
  std::vector<std::vector<console::Cell>> shown;
  int shown_width = 0, shown_height = 0;
  bool shut_down = false;

 private:
  int w_, h_;
  bool exhausted_ = false;
};

class TempFile {
 public:
  explicit TempFile(std::string_view bytes) {
    std::string pattern = (fs::temp_directory_path() / "quire-view-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    ::close(fd);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { fs::remove(path_); }
  ByteString name() const { return ByteString(path_.string()); }

 private:
  fs::path path_;
};

// Rows of a screen from row first to last (0-based) as characters (0 and blanks as ' ') and as
// attribute letters through a legend.
std::vector<std::string> Chars(const std::vector<console::Cell>& cells, int w, int first,
                               int last) {
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) {
    std::string s;
    for (int c = 0; c < w; ++c) {
      const std::uint8_t ch = cells[static_cast<std::size_t>(r * w + c)].ch;
      s += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    rows.push_back(s);
  }
  return rows;
}

std::vector<std::string> Attrs(const std::vector<console::Cell>& cells, int w, int first, int last,
                               const std::map<std::uint8_t, char>& legend) {
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) {
    std::string s;
    for (int c = 0; c < w; ++c) {
      const auto it = legend.find(cells[static_cast<std::size_t>(r * w + c)].attr);
      s += it == legend.end() ? '?' : it->second;
    }
    rows.push_back(s);
  }
  return rows;
}

std::string Pad(std::string s, int w) {
  s.resize(static_cast<std::size_t>(w), ' ');
  return s;
}

const std::string kBlueFill = "\x1b[44m\x1b[2J";

// Numbered rows: "row k" in yellow on blue (0x1E) for k = 1 .. n, CR LF after each.
std::string NumberedRows(int n) {
  std::string s = kBlueFill + "\x1b[1;33m";
  for (int k = 1; k <= n; ++k) s += "row " + std::to_string(k) + "\r\n";
  return s;
}

std::function<console::TerminalDriver&()> Use(ScriptedDriver& driver) {
  return [&driver]() -> console::TerminalDriver& { return driver; };
}

class ViewerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    CreditTick = 0;
    CreditIndex = 3;
    HighlightPos = 1;
    ProgramParserState() = TParserState{};
  }
  console::RecordingSink backend;
};

// Hands the program the inputs, then a quiet step, and runs its loop until both are used up: the
// inputs have then been handled.
void Drive(TViewerApp& app, ScriptedDriver& driver, const std::vector<InputEvent>& inputs) {
  driver.script.push_back(inputs);
  driver.script.push_back({});
  TEvent event;
  while (!driver.script.empty()) {
    app.GetEvent(event);
    if (event.What != evNothing) app.HandleEvent(event);
  }
}

std::int32_t frozen_clock = 0;
std::int32_t FrozenClock() {
  return frozen_clock;
}

TEST_F(ViewerWindow, ThePictureFillsRowsTwoToHMinusOneWithItsOwnAttributes) {
  TempFile art(kBlueFill + "AB\x1b[31mC\r\n\x1b[1;37;40mwide");
  for (const int w : {80, 100}) {
    SCOPED_TRACE(w);
    const int h = 25;
    ScriptedDriver driver(w, h);
    console::Console con(backend, w, h);
    CreditClock = FrozenClock;
    frozen_clock = 0;  // no credits frame: only the picture and the frame are drawn
    {
      TViewerApp app(Use(driver), con, art.name());
      ASSERT_TRUE(app.ShowsPicture());
      app.Run();  // the script is empty: Esc ends it at once
      ASSERT_FALSE(driver.shown.empty());
      const auto& screen = driver.shown.back();
      const auto chars = Chars(screen, w, 2, 4);
      EXPECT_EQ(chars[0], Pad("ABC", w));
      EXPECT_EQ(chars[1], Pad("wide", w));
      EXPECT_EQ(chars[2], Pad("", w));
      // 0x17 fill, 0x14 the red C, 0x0F the bright white on black; the rest is fill, to the
      // terminal's last column.
      const std::map<std::uint8_t, char> legend = {{0x17, '.'}, {0x14, 'r'}, {0x0F, 'W'}};
      const auto attrs = Attrs(screen, w, 2, h - 1, legend);
      EXPECT_EQ(attrs[0], "..r" + std::string(w - 3, '.'));
      EXPECT_EQ(attrs[1], "WWWW" + std::string(w - 4, '.'));
      for (int r = 2; r < h - 2; ++r) EXPECT_EQ(attrs[r], std::string(w, '.')) << r;
      // Row 1 is the frame's top row with the title.
      EXPECT_NE(Chars(screen, w, 1, 1)[0].find(art.name().str().substr(0, 20)), std::string::npos);
    }
    EXPECT_TRUE(driver.shut_down);
    CreditClock = ClockMs;
  }
}

TEST_F(ViewerWindow, ScrollKeysAndTheWheelMoveThePictureWithinItsLimit) {
  TempFile art(NumberedRows(100));
  const int w = 80, h = 25, height = h - 2;
  const int max_offset = 101 - height;  // the cursor's last row is 101; the spare row is not
  ScriptedDriver driver(w, h);
  console::Console con(backend, w, h);
  TViewerApp app(Use(driver), con, art.name());
  auto* window = dynamic_cast<TPictureWindow*>(app.First());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetBounds(), TRect(-1, 1, w + 1, h + 1));
  EXPECT_EQ(window->View->Limit.y, 101);
  EXPECT_EQ(window->View->Lines().Count(), 102);
  EXPECT_EQ(window->View->Size, (TPoint{w, height}));
  struct Step {
    std::vector<InputEvent> input;
    int offset;
  } steps[] = {
      {{ScriptedDriver::Key(kbDown)}, 1},
      {{ScriptedDriver::Key(kbPgDn)}, 1 + height - 1},
      {{ScriptedDriver::Key(kbUp)}, height - 1},
      {{ScriptedDriver::Key(kbCtrlPgDn)}, max_offset},
      {{ScriptedDriver::Key(kbPgDn)}, max_offset},
      {{ScriptedDriver::Key(kbCtrlPgUp)}, 0},
      {{ScriptedDriver::Key(kbEnd)}, max_offset},
      {{ScriptedDriver::Key(kbHome)}, 0},
      {{ScriptedDriver::Wheel(true, 10, 10)}, 3},
      {{ScriptedDriver::Wheel(false, 10, 10)}, 0},
      {{ScriptedDriver::Key(kbUp)}, 0},
      {{ScriptedDriver::Key(kbRight)}, 0},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    Drive(app, driver, steps[i].input);
    EXPECT_EQ(window->View->Delta.y, steps[i].offset) << "step " << i;
    EXPECT_EQ(window->View->Delta.x, 0) << "step " << i;
  }
}

TEST_F(ViewerWindow, AResizeKeepsTheWindowJustPastTheScreenEdges) {
  TempFile art(NumberedRows(100));
  ScriptedDriver driver(80, 25);
  console::Console con(backend, 80, 25);
  TViewerApp app(Use(driver), con, art.name());
  auto* window = dynamic_cast<TPictureWindow*>(app.First());
  ASSERT_NE(window, nullptr);
  const std::vector<std::vector<InputEvent>> inputs = {{ScriptedDriver::Key(kbEnd)},
                                                       {ScriptedDriver::Resize(120, 40)},
                                                       {ScriptedDriver::Resize(60, 12)}};
  struct Want {
    int w, h, offset;
  } wants[] = {{80, 25, 101 - 23}, {120, 40, 101 - 38}, {60, 12, 101 - 38}};
  for (const Want& want : wants) {
    SCOPED_TRACE(want.w);
    Drive(app, driver, inputs[static_cast<std::size_t>(&want - wants)]);
    EXPECT_EQ(window->GetBounds(), TRect(-1, 1, want.w + 1, want.h + 1));
    EXPECT_EQ(window->View->Size, (TPoint{want.w, want.h - 2}));
    EXPECT_EQ(window->View->VScrollBar->MaxVal, 101 - (want.h - 2));
    EXPECT_EQ(window->View->Delta.y, want.offset);
  }
  app.Redraw();
  app.FlushScreen();
  const auto& screen = driver.shown.back();
  ASSERT_EQ(driver.shown_width, 60);
  const auto chars = Chars(screen, 60, 2, 11);
  // Shorter: the offset stays within the new range, and the rows follow it.
  EXPECT_EQ(chars.front(), Pad("row 64", 60));
  EXPECT_EQ(chars.back(), Pad("row 73", 60));
}

// A pager's keys scroll as their cursor keys do, and with Ctrl or Alt they are not pager keys.
TEST_F(ViewerWindow, PagerKeysScrollAsTheirCursorKeys) {
  TempFile art(NumberedRows(100));
  const int height = 23, max_offset = 101 - height;
  ScriptedDriver driver(80, 25);
  console::Console con(backend, 80, 25);
  TViewerApp app(Use(driver), con, art.name());
  auto* window = dynamic_cast<TPictureWindow*>(app.First());
  ASSERT_NE(window, nullptr);
  auto alt = [](std::uint16_t code) {
    InputEvent e = ScriptedDriver::Key(code);
    e.modifiers = kbAltShift;
    return e;
  };
  struct Step {
    InputEvent input;
    int offset;
  } steps[] = {
      {ScriptedDriver::Key(0x3920), height - 1},               // Space
      {ScriptedDriver::Key(0x246A), height},                   // j
      {ScriptedDriver::Key(0x2247), max_offset},               // G
      {ScriptedDriver::Key(0x3062), max_offset - height + 1},  // b
      {ScriptedDriver::Key(0x256B), max_offset - height},      // k
      {ScriptedDriver::Key(0x2267), 0},                        // g
      {ScriptedDriver::Key(0x3920), height - 1},
      {alt(0x2247), height - 1},                  // Alt-G: no pager key
      {ScriptedDriver::Key(0x2207), height - 1},  // Ctrl-G
      {ScriptedDriver::Key(0x2267), 0},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    Drive(app, driver, {steps[i].input});
    EXPECT_EQ(window->View->Delta.y, steps[i].offset) << "step " << i;
    EXPECT_EQ(window->View->Delta.x, 0) << "step " << i;
  }
}

// Sizes below the smallest window cut the window to its limits; whatever sizes the terminal went
// through, the window comes back to just past the screen's edges, the whole picture in reach.
TEST_F(ViewerWindow, SizesBelowTheSmallestWindowLeaveNoTraceWhenTheTerminalGrowsAgain) {
  TempFile art(NumberedRows(100));
  const struct Trip {
    std::vector<std::pair<int, int>> sizes;  // the last one is checked
  } trips[] = {
      {{{10, 4}, {80, 25}}},
      {{{15, 5}, {3, 2}, {1, 1}, {120, 40}}},
      {{{79, 3}, {12, 30}, {60, 12}}},
      {{{16, 6}, {14, 6}, {100, 7}, {80, 25}}},
  };
  for (const Trip& trip : trips) {
    ScriptedDriver driver(80, 25);
    console::Console con(backend, 80, 25);
    TViewerApp app(Use(driver), con, art.name());
    auto* window = dynamic_cast<TPictureWindow*>(app.First());
    ASSERT_NE(window, nullptr);
    for (const auto& [w, h] : trip.sizes) Drive(app, driver, {ScriptedDriver::Resize(w, h)});
    const auto [w, h] = trip.sizes.back();
    SCOPED_TRACE(testing::Message() << trip.sizes.front().first << "x" << trip.sizes.front().second
                                    << " .. " << w << "x" << h);
    EXPECT_EQ(window->GetBounds(), TRect(-1, 1, w + 1, h + 1));
    EXPECT_EQ(window->Frame->GetBounds(), TRect(0, 0, w + 2, h));
    EXPECT_EQ(window->View->GetBounds(), TRect(1, 1, w + 1, h - 1));
    EXPECT_EQ(window->View->VScrollBar->MaxVal, 101 - (h - 2));
    Drive(app, driver, {ScriptedDriver::Key(kbEnd)});
    app.Redraw();
    app.FlushScreen();
    const auto chars = Chars(driver.shown.back(), w, 0, h - 1);
    EXPECT_EQ(chars[h - 2], Pad("row 100", w)) << "the last row in reach";
    EXPECT_EQ(chars[h - 1], Pad("", w));
    // The title in the middle of the screen's top frame row.
    const std::string title = " " + art.name().str() + " ";
    const std::size_t at = chars[1].find(title);
    if (static_cast<int>(title.size()) + 10 <= w) {
      ASSERT_NE(at, std::string::npos) << chars[1];
      EXPECT_EQ(static_cast<int>(at), (w + 2 - static_cast<int>(title.size())) / 2 - 1) << chars[1];
    }
  }
}

// An open box comes back to its own size and its whole text when the terminal grows again.
TEST_F(ViewerWindow, AStartUpBoxComesBackWholeAfterATinyTerminal) {
  ScriptedDriver driver(80, 25);
  console::Console con(backend, 80, 25);
  CreditClock = FrozenClock;
  driver.script.push_back({});
  driver.script.push_back({ScriptedDriver::Resize(10, 4)});
  driver.script.push_back({ScriptedDriver::Resize(12, 3)});
  driver.script.push_back({ScriptedDriver::Resize(80, 25)});
  driver.script.push_back({});
  {
    TViewerApp app(Use(driver), con, ByteString());
    const auto& first = driver.shown.front();
    const auto& last = driver.shown.back();
    ASSERT_EQ(driver.shown_width, 80);
    // Everything but the credits row as it was before the terminal shrank.
    EXPECT_EQ(Chars(last, 80, 1, 24), Chars(first, 80, 1, 24));
    std::string text;
    for (const std::string& row : Chars(last, 80, 1, 24)) text += row + "\n";
    EXPECT_NE(text.find("usage: quire.exe <filename.ans>"), std::string::npos) << text;
  }
  CreditClock = ClockMs;
}

TEST_F(ViewerWindow, TheCreditsRunWhileAStartUpBoxIsOpen) {
  ScriptedDriver driver(80, 25);
  console::Console con(backend, 80, 25);
  // Every reading is 300 ms after the one before, so every idle pass draws a frame.
  static std::int32_t now;
  now = 1000;
  CreditClock = [] { return now += 300; };
  for (int i = 0; i < 3; ++i) driver.script.push_back({});
  driver.script.push_back({ScriptedDriver::Key(kbEsc)});  // the box stays open
  for (int i = 0; i < 3; ++i) driver.script.push_back({});
  driver.script.push_back({ScriptedDriver::Key(kbEnter)});
  {
    TViewerApp app(Use(driver), con, ByteString());
    EXPECT_FALSE(app.ShowsPicture());
    EXPECT_TRUE(driver.script.empty()) << "Esc closed the box";
  }
  // Text 3 in the first frame, then text 1 from its right end, one column a frame.
  std::vector<std::string> tops;
  for (const auto& screen : driver.shown) {
    const std::string top = Chars(screen, 80, 0, 0)[0];
    if (tops.empty() || tops.back() != top) tops.push_back(top);
  }
  const std::map<std::uint8_t, char> legend = {{0x70, '1'}, {0x78, '2'}, {0x74, '3'}};
  bool saw_text3 = false;
  int text1_frames = 0;
  for (const auto& screen : driver.shown) {
    const std::string top = Chars(screen, 80, 0, 0)[0];
    const std::string colours = Attrs(screen, 80, 0, 0, legend)[0];
    if (top.rfind(std::string(CreditText(3)), 0) == 0 && colours.rfind("232", 0) == 0)
      saw_text3 = true;
    if (top.rfind(std::string(CreditText(1)), 0) == 0) {
      EXPECT_TRUE(saw_text3);
      ++text1_frames;
    }
  }
  EXPECT_TRUE(saw_text3);
  EXPECT_GE(text1_frames, 3);
  EXPECT_TRUE(driver.shut_down);
  CreditClock = ClockMs;
}

}  // namespace
