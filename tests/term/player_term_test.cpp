// zoetrope-dos and zoetrope-os2 run in a pseudo-terminal: what the terminal shows, and the state it
// is left in.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "cp437.h"
#include "program.h"
#include "pty_terminal.h"
#include "temp_dir.h"

namespace term {
namespace {

namespace fs = std::filesystem;

const Program kDos{"dos", ZOETROPE_DOS, true};
const Program kOs2{"os2", ZOETROPE_OS2, false};

// Code points in a UTF-8 text (the cells it covers).
int Cells(std::string_view utf8) {
  int n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The shell's screen when the program starts: a few lines above, the cursor at (col, row).
std::string ShellScreen(int col, int row) {
  std::string s;
  for (int r = 1; r < row; ++r) s += "$ line " + std::to_string(r) + "\r\n";
  if (col > 1) s += "$" + std::string(col - 2, '.');
  return s;
}

constexpr const char* kShellText = "$ line 1";

struct Launch {
  std::vector<std::string> args;
  Size size = kSmall;
  std::string screen = ShellScreen(1, 4);
  std::optional<std::string> colour_term = "truecolor";
  std::string send;
  std::size_t send_after = 0;
};

class PlayerTerm : public ::testing::TestWithParam<Program> {
 protected:
  RunResult Run(const Launch& launch) const {
    RunOptions options;
    options.argv = {GetParam().path};
    options.argv.insert(options.argv.end(), launch.args.begin(), launch.args.end());
    options.cols = launch.size.cols;
    options.rows = launch.size.rows;
    options.screen = launch.screen;
    options.colour_term = launch.colour_term;
    options.cwd = dir_.path().string();
    options.send = launch.send;
    options.send_after = launch.send_after;
    return RunInTerminal(options);
  }

  // Plays bytes written to art.ans in the temp dir.
  RunResult Play(std::string_view bytes, Launch launch = {}) const {
    dir_.Write("art.ans", bytes);
    launch.args = {"art.ans"};
    return Run(launch);
  }

  TempDir dir_{"zoetrope-term"};
};

// Exit code 0 through an ordinary end, the terminal back in the modes it was found in and
// autowrap on.
void ExpectCleanEnd(const RunResult& r) {
  ASSERT_FALSE(r.timed_out) << r.screen->Dump();
  EXPECT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.ModesRestored()) << "lflag " << std::hex << r.before.c_lflag << " -> "
                                 << r.after.c_lflag;
  EXPECT_TRUE(r.AutowrapOn());
}

// Bytes that must never reach the terminal: control codes only a file could have carried.
bool HasStrayControl(std::string_view output) {
  for (const char c : output) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x07 || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b < 0x20)) || b == 0x7F)
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Messages before play: banner, then usage or not-found, at the shell's cursor, nothing cleared.

TEST_P(PlayerTerm, BannerThenMessageAtShellCursor) {
  fs::create_directory(dir_.path() / "sub");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> messages = {
      {{}, "usage: zoetrope <filename.ext>"},
      {{""}, "usage: zoetrope <filename.ext>"},
      {{"missing.ans"}, "[missing.ans] is NOT found!"},
      {{"missing.ans", "extra.ans"}, "[missing.ans] is NOT found!"},
      {{"sub"}, "[sub] is NOT found!"},
      // Bytes of an argument are glyphs: DEL, and 0x9B (a CSI to an 8-bit terminal).
      {{"a\x7f\x9b"
        "2Jb"},
       "[a\u2302\u00A22Jb] is NOT found!"},
  };
  struct Start {
    Size size;
    int col, row;
  };
  const std::vector<Start> starts = {
      {kSmall, 1, 4}, {kSmall, 30, 6}, {kSmall, 1, 25}, {kLarge, 1, 9}, {kLarge, 1, 40}};

  // Every message from one start; the usage and the not-found text from the others.
  for (const Start& start : starts) {
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (&start != &starts.front() && i != 0 && i != 2) continue;
      const Case& c = messages[i];
      SCOPED_TRACE(testing::Message() << start.size.cols << "x" << start.size.rows << " at "
                                      << start.col << "," << start.row << " " << c.message);
      Launch launch;
      launch.args = c.args;
      launch.size = start.size;
      launch.screen = ShellScreen(start.col, start.row);
      const RunResult r = Run(launch);
      ExpectCleanEnd(r);
      const Terminal& t = *r.screen;
      // The text starts on the row below the shell's cursor and scrolls at the bottom row.
      const int scrolled = std::max(0, start.row + 4 - start.size.rows);
      const int banner = start.row + 1 - scrolled;
      EXPECT_EQ(t.RowText(banner), "animated ansi viewer") << t.Dump();
      EXPECT_NE(t.RowText(banner + 1), "");
      EXPECT_EQ(t.RowText(banner + 2), c.message) << t.Dump();
      EXPECT_EQ(t.CursorCol(), 1);
      EXPECT_EQ(t.CursorRow(), banner + 3);
      EXPECT_TRUE(t.CursorVisible());
      // The shell's lines stay, moved up by the scrolling.
      for (int row = 1 + scrolled; row < start.row; ++row)
        EXPECT_EQ(t.RowText(row - scrolled), "$ line " + std::to_string(row)) << t.Dump();
      if (start.col > 1) {
        EXPECT_EQ(t.RowText(start.row - scrolled), "$" + std::string(start.col - 2, '.'));
      }
      EXPECT_FALSE(HasStrayControl(r.output));
    }
  }
}

// The 32-bit profile keeps a quoted argument whole; the 16-bit one takes its first word.
TEST_P(PlayerTerm, ArgumentWithBlanks) {
  dir_.Write("my art.ans", "PLAYED");
  Launch launch;
  launch.args = {"my art.ans"};
  const RunResult r = Run(launch);
  ExpectCleanEnd(r);
  if (GetParam().sixteen_bit) {
    EXPECT_TRUE(r.screen->Find("[my] is NOT found!")) << r.screen->Dump();
  } else {
    EXPECT_EQ(r.screen->RowText(1), "PLAYED") << r.screen->Dump();
  }
}

// ---------------------------------------------------------------------------------------------
// Play: what the screen shows.

struct Spot {
  int col;  // 0: the whole row (trailing blanks dropped) must equal text
  int row;
  std::string text;
};

struct PlayCase {
  const char* name;
  std::vector<Size> sizes;
  std::string bytes;
  std::vector<Spot> spots;
  int cursor_col = 0, cursor_row = 0;  // 0: not checked
  std::vector<std::string> absent = {};
};

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kEsc = "\x1b";

std::vector<PlayCase> PlayCases() {
  const std::string row80 = std::string(80, 'A');
  return {
      {"80 characters then CR LF leave an empty row",
       {kSmall, kLarge},
       row80 + "\r\nB",
       {{0, 1, row80}, {0, 2, ""}, {0, 3, "B"}},
       2,
       3},
      {"the last cell of the bottom row scrolls at once",
       {kSmall},
       kEsc + "[2;1HB" + kEsc + "[H" + std::string(24, '\n') + kEsc + "[79CXY",
       {{0, 1, "B"}, {0, 24, std::string(79, ' ') + "X"}, {0, 25, "Y"}},
       2,
       25},
      {"the last cell of the bottom row scrolls at once",
       {kLarge},
       kEsc + "[2;1HB" + kEsc + "[H" + std::string(39, '\n') + kEsc + "[79CXY",
       {{0, 1, "B"}, {0, 39, std::string(79, ' ') + "X"}, {0, 40, "Y"}},
       2,
       40},
      {"cursor position clamps to column 80, row 25",
       {kSmall},
       kEsc + "[50;99HZ",
       {{0, 24, std::string(79, ' ') + "Z"}, {0, 25, ""}},
       1,
       25},
      {"cursor position clamps to column 80, row 25",
       {kLarge},
       kEsc + "[50;99HZ",
       {{0, 25, std::string(79, ' ') + "Z"}},
       1,
       26},
      {"cursor down stops at row 25 even below it",
       {kLarge},
       std::string(39, '\n') + kEsc + "[BW",
       {{1, 25, "W"}, {0, 40, ""}},
       2,
       25},
      {"save and restore cursor",
       {kSmall, kLarge},
       kEsc + "[5;10Hab" + kEsc + "[s" + kEsc + "[10;1Hxyz" + kEsc + "[ucd" + kEsc + "[3;3Hq",
       {{10, 5, "abcd"}, {0, 10, "xyz"}, {3, 3, "q"}},
       4,
       3},
      {"restore before any save stays put",
       {kSmall},
       kEsc + "[3;3Hq" + kEsc + "[ur",
       {{3, 3, "qr"}},
       5,
       3},
      {"cursor forward past column 80 goes to column 1",
       {kSmall, kLarge},
       kEsc + "[3;79H" + kEsc + "[3CQ" + kEsc + "[4;70H" + kEsc + "[3CR",
       {{0, 3, "Q"}, {73, 4, "R"}},
       74,
       4},
      {"line controls, tabs and broken sequences",
       {kSmall},
       kEsc + "[7;1Habc\bX\rY\nZ" + kEsc + "[9;1H\tT\tU" + kEsc + "[10;1HA" + kEsc + "xB" + kEsc +
           "[?7hC" + kEsc + kEsc + "[2JD",
       {{0, 7, "YbX"}, {0, 8, " Z"}, {8, 9, "T"}, {16, 9, "U"}, {0, 10, "AB7hC[2JD"}}},
      {"nothing after 0x1A is shown",
       {kSmall},
       "AB\x1a" + std::string("ZZ") + kEsc + "[2JZZ\r\nZZ",
       {{0, 1, "AB"}},
       3,
       1,
       {"Z"}},
      {"a file starting with 0x1A plays nothing",
       {kSmall},
       "\x1ahello",
       {{0, 1, ""}},
       1,
       1,
       {"hello"}},
      {"an empty file leaves a cleared screen", {kSmall, kLarge}, "", {{0, 1, ""}}, 1, 1},
      {"a narrower terminal wraps at its own edge",
       {{60, 20}},
       std::string(70, 'A') + kEsc + "[1;70HB",
       {{0, 1, std::string(60, 'A')}, {0, 2, std::string(10, 'A') + "B"}},
       12,
       2},
  };
}

TEST_P(PlayerTerm, PlaysToTheExpectedScreen) {
  for (const PlayCase& c : PlayCases()) {
    for (const Size& size : c.sizes) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << size.cols << "x" << size.rows);
      Launch launch;
      launch.size = size;
      const RunResult r = Play(c.bytes, launch);
      ExpectCleanEnd(r);
      const Terminal& t = *r.screen;
      for (const Spot& s : c.spots) {
        if (s.col == 0)
          EXPECT_EQ(t.RowText(s.row), s.text) << "row " << s.row << "\n" << t.Dump();
        else
          EXPECT_EQ(t.Text(s.col, s.row, Cells(s.text)), s.text) << s.col << "," << s.row << "\n"
                                                                 << t.Dump();
      }
      if (c.cursor_col) {
        EXPECT_EQ(t.CursorCol(), c.cursor_col);
        EXPECT_EQ(t.CursorRow(), c.cursor_row);
      }
      EXPECT_FALSE(t.CursorVisible());
      // The clear before play took away the shell's lines and the banner.
      for (const std::string& gone : {std::string(kShellText), std::string("animated ansi")})
        EXPECT_FALSE(t.Find(gone)) << gone << "\n" << t.Dump();
      for (const std::string& gone : c.absent) EXPECT_FALSE(t.Find(gone)) << t.Dump();
      EXPECT_FALSE(HasStrayControl(r.output));
    }
  }
}

// Every byte the player writes as a character shows its code page 437 glyph, control codes
// included, and none reaches the terminal raw.
TEST_P(PlayerTerm, GlyphsOfEveryByte) {
  std::vector<unsigned char> shown;
  for (int b = 0; b < 256; ++b)
    if (b != 0x07 && b != 0x08 && b != 0x09 && b != 0x0A && b != 0x0C && b != 0x0D && b != 0x1A &&
        b != 0x1B)
      shown.push_back(static_cast<unsigned char>(b));
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i % 64 == 0) bytes += kEsc + "[" + std::to_string(2 + i / 64) + ";1H";
    bytes += static_cast<char>(shown[i]);
  }
  const RunResult r = Play(bytes);
  ExpectCleanEnd(r);
  EXPECT_FALSE(HasStrayControl(r.output));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const unsigned char b = shown[i];
    const char32_t got = r.screen->Char(1 + int(i % 64), 2 + int(i / 64));
    if (b == 0x00 || b == 0xFF)
      EXPECT_TRUE(got == U' ' || got == U'\u00A0') << std::hex << int(b);
    else
      EXPECT_EQ(got, Cp437(b)) << "byte 0x" << std::hex << int(b) << "\n" << r.screen->Dump();
  }
}

// ---------------------------------------------------------------------------------------------
// Colours: the VGA palette exactly where the terminal announces 24-bit colour, else the 16
// standard colours.

struct ColourCase {
  const char* sgr;
  std::uint32_t fg, bg;  // 24-bit
  int fg_index, bg_index;
  bool blink;
};

const ColourCase kColourCases[] = {
    {"0;1;33;44", 0xFFFF55, 0x0000AA, 11, 4, false},  // attribute 0x1E
    {"0", 0xAAAAAA, 0x000000, 7, 0, false},
    {"0;1;37;41", 0xFFFFFF, 0xAA0000, 15, 1, false},
    {"0;32;46", 0x00AA00, 0x00AAAA, 2, 6, false},
    {"0;1;30", 0x555555, 0x000000, 8, 0, false},
    {"0;33", 0xAA5500, 0x000000, 3, 0, false},
    {"0;35;47", 0xAA00AA, 0xAAAAAA, 5, 7, false},
    {"0;1;36;45", 0x55FFFF, 0xAA00AA, 14, 5, false},
    {"0;1;34", 0x5555FF, 0x000000, 12, 0, false},
    {"0;1;32;43", 0x55FF55, 0xAA5500, 10, 3, false},
    {"0;1;31", 0xFF5555, 0x000000, 9, 0, false},
    {"0;1;35", 0xFF55FF, 0x000000, 13, 0, false},
    {"0;1;33;44;7", 0x0000AA, 0xAA5500, 4, 3, false},  // reverse drops intensity
    {"0;5;31", 0xAA0000, 0x000000, 1, 0, true},
    {"0;1;5;37;44", 0xFFFFFF, 0x0000AA, 15, 4, true},
    {"0;34;40", 0x0000AA, 0x000000, 4, 0, false},
};

TEST_P(PlayerTerm, ColoursInTrueColourAnd16ColourTerminals) {
  std::string bytes;
  for (const ColourCase& c : kColourCases) bytes += kEsc + "[" + c.sgr + "mX";
  for (const char* colour_term : {"truecolor", "24bit", ""}) {
    SCOPED_TRACE(colour_term);
    Launch launch;
    if (*colour_term)
      launch.colour_term = colour_term;
    else
      launch.colour_term.reset();
    const RunResult r = Play(bytes, launch);
    ExpectCleanEnd(r);
    const Terminal& t = *r.screen;
    const bool rgb = *colour_term != '\0';
    int col = 1;
    for (const ColourCase& c : kColourCases) {
      SCOPED_TRACE(c.sgr);
      const Colour fg = t.Fg(col, 1), bg = t.Bg(col, 1);
      EXPECT_EQ(t.Char(col, 1), U'X');
      EXPECT_EQ(fg.is_rgb, rgb);
      EXPECT_EQ(bg.is_rgb, rgb);
      if (rgb) {
        EXPECT_EQ(fg.rgb, c.fg) << std::hex << fg.rgb;
        EXPECT_EQ(bg.rgb, c.bg) << std::hex << bg.rgb;
      } else {
        EXPECT_EQ(fg.index, c.fg_index);
        EXPECT_EQ(bg.index, c.bg_index);
      }
      EXPECT_EQ(t.Blink(col, 1), c.blink);
      ++col;
    }
  }
}

// Erasing makes blanks in the current colours.
TEST_P(PlayerTerm, ErasedCellsTakeTheCurrentColours) {
  constexpr std::uint32_t kBlue = 0x0000AA, kRed = 0xAA0000, kGreen = 0x00AA00;
  struct Blank {
    int col, row;  // row 0: the bottom row
    std::uint32_t bg;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Blank> blanks;
  };
  for (const Size& size : {kSmall, kLarge}) {
    const std::vector<Case> cases = {
        {"erase display and erase line",
         kEsc + "[44mx" + kEsc + "[2J" + kEsc + "[41m" + kEsc + "[3;5H" + kEsc + "[K" + kEsc +
             "[0m",
         {{1, 1, kBlue},
          {80, 0, kBlue},
          {4, 3, kBlue},
          {5, 3, kRed},
          {80, 3, kRed},
          {1, 4, kBlue}}},
        {"a line feed on the bottom row",
         kEsc + "[44m" + kEsc + "[2J" + kEsc + "[42m" + std::string(size.rows, '\n'),
         {{1, 1, kBlue}, {80, size.rows - 1, kBlue}, {1, 0, kGreen}, {80, 0, kGreen}}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << size.cols << "x" << size.rows);
      Launch launch;
      launch.size = size;
      const RunResult r = Play(c.bytes, launch);
      ExpectCleanEnd(r);
      const Terminal& t = *r.screen;
      for (const Blank& b : c.blanks) {
        const int row = b.row ? b.row : size.rows;
        EXPECT_EQ(t.Char(b.col, row), U' ') << t.Dump();
        EXPECT_EQ(t.Bg(b.col, row).rgb, b.bg) << b.col << "," << row;
      }
      EXPECT_FALSE(t.Find("x"));
    }
  }
}

// The 16-bit profile rings the terminal's bell; the 32-bit one only on a graphical desktop, and
// the test's terminal has none. Neither writes anything for it.
TEST_P(PlayerTerm, Bell) {
  const RunResult r = Play("a\ab");
  ExpectCleanEnd(r);
  EXPECT_EQ(r.screen->RowText(1), "ab");
  EXPECT_EQ(r.output.find('\a') != std::string::npos, GetParam().sixteen_bit);
}

// ---------------------------------------------------------------------------------------------
// Our examples play to their pictures; their trailers never show.

TEST_P(PlayerTerm, ExamplesPlayToTheirPictures) {
  struct Cell {
    int col, row;
    char32_t ch;
    std::uint32_t fg, bg;
    bool blink;
  };
  struct Example {
    const char* file;
    std::vector<Cell> cells;
    std::vector<Spot> spots;
    int end_col, end_row;  // where the cursor is left
  };
  const std::vector<Example> examples = {
      {"harbour.ans",
       {{10, 3, U'█', 0xFFFF55, 0x000000, true},     // the lighthouse's lamp
        {66, 3, U'█', 0xFFFFFF, 0x000000, false},    // the moon
        {36, 5, U'│', 0xAAAAAA, 0x000000, false},    // top of the mast, drawn upwards
        {38, 10, U'█', 0xFFFFFF, 0xAA00AA, false},   // the sail
        {55, 8, U'▲', 0x000000, 0x0000AA, false},    // the church spire
        {58, 14, U'☼', 0xFFFF55, 0x0000AA, true},    // the boat's lantern
        {40, 14, U'█', 0xAA0000, 0x000000, false},   // the hull
        {1, 13, U'█', 0x555555, 0x0000AA, false},    // the breakwater
        {80, 13, U' ', 0xAAAAAA, 0x0000AA, false},   // the right edge
        {80, 23, U'░', 0x555555, 0xAAAAAA, false},   // the quay's last cell
        {80, 24, U' ', 0xAAAAAA, 0x000000, false}},  // the caption row stops short of it
       {{64, 24, "harbour at dusk"}},
       79,
       24},
      {"lighthouse.ans",
       {{40, 6, U'▓', 0xFFFF55, 0x000000, false},  // the lamp, the beam full to the right
        {45, 6, U'▓', 0xFFFF55, 0x000000, false},
        {60, 6, U'▒', 0xFFFF55, 0x000000, false},
        {78, 6, U'░', 0xFFFF55, 0x000000, false},
        {70, 5, U'░', 0xAA5500, 0x000000, false},
        {70, 7, U'░', 0xAA5500, 0x000000, false},
        {40, 4, U'▲', 0xAA0000, 0x000000, false},
        {30, 6, U' ', 0xAAAAAA, 0x000000, false}},  // no beam left of the tower
       {{3, 24, "zoetrope"}},
       1,
       25},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.file);
    Launch launch;
    launch.args = {std::string(QUIRE_SOURCE_DIR) + "/examples/" + e.file};
    const RunResult r = Run(launch);
    ExpectCleanEnd(r);
    const Terminal& t = *r.screen;
    // Only what a cell shows counts: a blank shows no foreground and no blink, a steady full
    // block no background.
    for (const Cell& c : e.cells) {
      SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
      EXPECT_EQ(t.Char(c.col, c.row), c.ch) << t.Dump();
      if (c.ch != U' ') {
        EXPECT_EQ(t.Fg(c.col, c.row).rgb, c.fg) << std::hex << t.Fg(c.col, c.row).rgb;
        EXPECT_EQ(t.Blink(c.col, c.row), c.blink);
      }
      if (c.ch != U'█' || c.blink) {
        EXPECT_EQ(t.Bg(c.col, c.row).rgb, c.bg) << std::hex << t.Bg(c.col, c.row).rgb;
      }
    }
    for (const Spot& s : e.spots) EXPECT_EQ(t.Text(s.col, s.row, Cells(s.text)), s.text);
    EXPECT_FALSE(t.Find("ZTRP")) << t.Dump();
    EXPECT_EQ(t.RowText(25), "");
    EXPECT_EQ(t.CursorCol(), e.end_col);
    EXPECT_EQ(t.CursorRow(), e.end_row);
    EXPECT_FALSE(t.CursorVisible());
  }
}

// ---------------------------------------------------------------------------------------------
// Files that exist but cannot be opened: the screen is cleared, nothing plays.

void ExpectClearedAndNothingPlayed(const RunResult& r) {
  ExpectCleanEnd(r);
  for (int row = 1; row <= r.screen->Rows(); ++row)
    EXPECT_EQ(r.screen->RowText(row), "") << r.screen->Dump();
  EXPECT_FALSE(r.screen->CursorVisible());
}

TEST_P(PlayerTerm, UnreadableFilePlaysNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const fs::path p = dir_.Write("locked.ans", "SHOULD NOT SHOW");
  ::chmod(p.c_str(), 0);
  Launch launch;
  launch.args = {"locked.ans"};
  ExpectClearedAndNothingPlayed(Run(launch));
}

// A socket exists to every look-up but no one, root included, can open it as a file.
TEST_P(PlayerTerm, FileThatCannotBeOpenedPlaysNothing) {
  const fs::path p = dir_.path() / "socket.ans";
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(p.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, p.c_str());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  Launch launch;
  launch.args = {"socket.ans"};
  ExpectClearedAndNothingPlayed(Run(launch));
  ::close(s);
}

// ---------------------------------------------------------------------------------------------
// Ctrl-C during play of a long file.

TEST_P(PlayerTerm, CtrlCDuringPlay) {
  std::string line = Repeat(". ", 39) + "\r\n";
  const std::string bytes = Repeat(line, 40000);  // about 3 MB
  Launch launch;
  launch.send = "\x03";
  launch.send_after = 20000;  // well into play: the banner and the clear are long done
  const RunResult r = Play(bytes, launch);
  ASSERT_TRUE(r.sent);
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(r.ModesRestored()) << "lflag " << std::hex << r.before.c_lflag << " -> "
                                 << r.after.c_lflag;
  EXPECT_TRUE(r.AutowrapOn());
  if (GetParam().sixteen_bit) {
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_TRUE(r.screen->Find("^C")) << r.screen->Dump();
    // Written once, by the program: the terminal does not echo the key as well.
    EXPECT_EQ(r.output.find("^C"), r.output.rfind("^C"));
  } else {
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, SIGINT);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, PlayerTerm, ::testing::Values(kDos, kOs2),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace term
