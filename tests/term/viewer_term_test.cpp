// quire-dos and quire-os2 in a pseudo-terminal, driven with keys: the picture's place while it
// scrolls, the start-up boxes, the credits, and the terminal as the viewer leaves it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "cp437.h"
#include "program.h"
#include "pty_terminal.h"
#include "temp_dir.h"
#include "viewer_session.h"

namespace term {
namespace {

namespace fs = std::filesystem;

const Program kDos{"dos", QUIRE_DOS, true};
const Program kOs2{"os2", QUIRE_OS2, false};

const std::string kEsc = "\x1b";
const std::string kUp = "\x1b[A", kDown = "\x1b[B", kPgUp = "\x1b[5~", kPgDn = "\x1b[6~";
const std::string kHome = "\x1b[H", kEnd = "\x1b[F", kEnter = "\r";

// The shell's screen when the program starts: lines above, the cursor at the start of row.
std::string ShellScreen(int row) {
  std::string s;
  for (int r = 1; r < row; ++r) s += "$ line " + std::to_string(r) + "\r\n";
  return s;
}

// A mode's state (ESC [ ? mode h / l) after the terminal has been fed bytes, starting from on.
bool ModeAfter(std::string_view bytes, int mode, bool on) {
  const std::string set = "\x1b[?" + std::to_string(mode);
  for (std::size_t i = 0; (i = bytes.find("\x1b[?", i)) != std::string_view::npos; ++i) {
    std::size_t j = i + 3;
    std::vector<int> params{0};
    while (j < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
      if (bytes[j] == ';')
        params.push_back(0);
      else
        params.back() = params.back() * 10 + (bytes[j] - '0');
      ++j;
    }
    if (j >= bytes.size() || (bytes[j] != 'h' && bytes[j] != 'l')) continue;
    for (int p : params)
      if (p == mode) on = bytes[j] == 'h';
  }
  return on;
}

bool MouseOff(std::string_view output) {
  for (int mode : {9, 1000, 1002, 1003, 1005, 1006, 1015})
    if (ModeAfter(output, mode, false)) return false;
  return true;
}

// A picture of n rows: row k (from 1) reads "row k" in a colour of its own on a blue background
// that runs past the text, so every row can be told apart and the fill shows.
std::string NumberedPicture(int n) {
  std::string s = kEsc + "[44m" + kEsc + "[2J";
  for (int k = 1; k <= n; ++k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[3%dmrow %03d", k % 8, k);
    s += buf;
    s += "\r\n";
  }
  return s;
}

std::string RowLabel(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "row %03d", k);
  return buf;
}

class ViewerTerm : public ::testing::TestWithParam<Program> {
 protected:
  std::unique_ptr<Session> Start(std::vector<std::string> args, Size size = kSmall,
                                 int shell_row = 4) {
    std::vector<std::string> argv = {GetParam().path};
    argv.insert(argv.end(), args.begin(), args.end());
    auto s = std::make_unique<Session>(argv, size.cols, size.rows, ShellScreen(shell_row),
                                       dir_.path().string());
    EXPECT_TRUE(s->Started());
    return s;
  }

  TempDir dir_{"quire-term"};
};

// The picture's rows first .. on screen rows 3 .. H (1-based): the view spans rows 2 to H - 1 of
// the screen counted from 0.
bool ShowsRowsFrom(const Terminal& t, int first, int last_row_of_picture) {
  for (int row = 3; row <= t.Rows(); ++row) {
    const int k = first + row - 3;
    const std::string want = k <= last_row_of_picture ? RowLabel(k) : "";
    if (t.RowText(row) != want) return false;
  }
  return true;
}

// After the program's end: exit code 0, the modes as found, autowrap on, the mouse off, colours
// reset, the main screen back with the shell's lines, the banner in light green where the cursor
// was, the cursor on the next line.
void ExpectOrderlyEnd(Session& s, int shell_row, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(s.WaitExit()) << s.Screen().Dump();
  EXPECT_TRUE(s.exited) << "signal " << s.signal;
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_TRUE(s.ModesRestored());
  EXPECT_TRUE(s.before.c_lflag & ECHO);
  EXPECT_TRUE(ModeAfter(s.Output(), 7, true)) << "autowrap";
  EXPECT_TRUE(MouseOff(s.Output()));
  EXPECT_FALSE(ModeAfter(s.Output(), 1049, false)) << "alternate screen";
  const Terminal& t = s.Screen();
  for (int r = 1; r < shell_row; ++r)
    EXPECT_EQ(t.RowText(r), "$ line " + std::to_string(r)) << t.Dump();
  EXPECT_EQ(t.RowText(shell_row), "[ quire - a full-screen ANSI viewer ]") << t.Dump();
  const Colour fg = t.Fg(3, shell_row);
  EXPECT_TRUE(fg.is_rgb && fg.rgb == 0x55FF55) << "banner colour";
  EXPECT_EQ(t.CursorCol(), 1);
  EXPECT_EQ(t.CursorRow(), shell_row + 1);
  EXPECT_TRUE(t.CursorVisible());
  // Text written after the end comes in the terminal's default colours.
  Terminal after(t.Cols(), t.Rows());
  after.Feed(ShellScreen(shell_row) + s.Output() + "x");
  EXPECT_TRUE(after.Fg(1, shell_row + 1).is_default);
  EXPECT_TRUE(after.Bg(1, shell_row + 1).is_default);
}

TEST_P(ViewerTerm, PictureStaysOnRowsTwoToHMinusOneWhileItScrolls) {
  dir_.Write("art.ans", NumberedPicture(100));
  for (const Size size : {kSmall, kLarge}) {
    SCOPED_TRACE(testing::Message() << size.cols << "x" << size.rows);
    auto s = Start({"art.ans"}, size);
    const int height = size.rows - 2;
    const int limit = 101;  // the cursor's final row; the spare row is left out
    const int max_offset = limit - height;
    struct Step {
      const std::string* keys;
      int offset;
    } steps[] = {
        {nullptr, 0},
        {&kPgDn, height - 1},
        {&kDown, height},
        {&kEnd, max_offset},
        {&kPgUp, max_offset - (height - 1)},
        {&kUp, max_offset - height},
        {&kHome, 0},
    };
    for (const Step& step : steps) {
      if (step.keys) s->Send(*step.keys);
      const bool shown =
          s->WaitFor([&](const Terminal& t) { return ShowsRowsFrom(t, step.offset + 1, 100); });
      ASSERT_TRUE(shown) << "offset " << step.offset << "\n" << s->Screen().Dump();
      const Terminal& t = s->Screen();
      // The frame's top row with the title, and the fill past each row's end in light grey on
      // blue, to the last column.
      EXPECT_NE(t.Text(1, 2, size.cols).find("art.ans"), std::string::npos) << t.Dump();
      const Colour bg = t.Bg(size.cols, 3);
      EXPECT_TRUE(bg.is_rgb && bg.rgb == 0x0000AA) << t.Dump();
    }
    s->Send(kEsc);
    ExpectOrderlyEnd(*s, 4, "after Esc");
  }
}

TEST_P(ViewerTerm, ResizingKeepsThePictureOnRowsTwoToHMinusOne) {
  dir_.Write("art.ans", NumberedPicture(100));
  auto s = Start({"art.ans"});
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return ShowsRowsFrom(t, 1, 100); }));
  s->Send(kEnd);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return ShowsRowsFrom(t, 101 - 23 + 1, 100); }));
  s->Resize(100, 40);
  // Taller: the largest offset is now 101 - 38, and the end of the picture stays in view.
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
    return t.Rows() == 40 && ShowsRowsFrom(t, 64, 100);
  })) << s->Screen().Dump();
  const Colour bg = s->Screen().Bg(100, 3);
  EXPECT_TRUE(bg.is_rgb && bg.rgb == 0x0000AA);
  s->Send(kHome);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return ShowsRowsFrom(t, 1, 100); }))
      << s->Screen().Dump();
  s->Resize(70, 20);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return ShowsRowsFrom(t, 1, 100); }))
      << s->Screen().Dump();
  s->Send(kEnd);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return ShowsRowsFrom(t, 101 - 18 + 1, 100); }))
      << s->Screen().Dump();
  s->Send(kEsc);
  ASSERT_TRUE(s->WaitExit());
  EXPECT_EQ(s->exit_code, 0);
  EXPECT_TRUE(s->ModesRestored());
}

// The keys a pager's user tries first scroll too; q is not one of them (Esc alone ends).
TEST_P(ViewerTerm, PagerKeysScroll) {
  dir_.Write("art.ans", NumberedPicture(100));
  auto s = Start({"art.ans"});
  const int height = kSmall.rows - 2, max_offset = 101 - height;
  struct Step {
    const char* keys;
    int offset;
  } steps[] = {
      {nullptr, 0},
      {" ", height - 1},
      {"j", height},
      {"G", max_offset},
      {"b", max_offset - (height - 1)},
      {"k", max_offset - height},
      {"q", max_offset - height},
      {"g", 0},
  };
  for (const Step& step : steps) {
    if (step.keys) s->Send(step.keys);
    ASSERT_TRUE(s->WaitFor([&](const Terminal& t) {
      return ShowsRowsFrom(t, step.offset + 1, 100);
    })) << "after "
        << (step.keys ? step.keys : "start") << "\n"
        << s->Screen().Dump();
  }
  s->Send(kEsc);
  ExpectOrderlyEnd(*s, 4, "after Esc");
}

// Terminals smaller than the smallest window, and back: the window is again just past the
// screen's edges, the title in the middle, the last row in reach; an open box has its width and
// its whole text again.
TEST_P(ViewerTerm, ATinyTerminalLeavesNoTraceWhenItGrowsAgain) {
  dir_.Write("art.ans", NumberedPicture(100));
  auto s = Start({"art.ans"});
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return ShowsRowsFrom(t, 1, 100); }));
  const std::string top_row = s->Screen().Text(1, 2, 80);
  for (const Size size : {Size{10, 4}, Size{3, 2}, Size{15, 5}}) {
    s->Resize(size.cols, size.rows);
    s->Settle(200);
  }
  s->Resize(80, 25);
  ASSERT_TRUE(s->WaitFor([&](const Terminal& t) {
    return ShowsRowsFrom(t, 1, 100) && t.Text(1, 2, 80) == top_row;
  })) << s->Screen().Dump();
  s->Send(kEnd);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return ShowsRowsFrom(t, 101 - 23 + 1, 100); }))
      << s->Screen().Dump();
  s->Send(kEsc);
  ASSERT_TRUE(s->WaitExit());
  EXPECT_EQ(s->exit_code, 0);

  auto box = Start({});
  ASSERT_TRUE(box->WaitFor([](const Terminal& t) {
    return t.Text(21, 16, 40).find("╝") != std::string::npos;
  })) << box->Screen().Dump();
  box->Settle(200);
  // The 40 x 9 box, from its top row to its bottom one.
  std::vector<std::string> rows;
  for (int row = 8; row <= 16; ++row) rows.push_back(box->Screen().Text(21, row, 40));
  box->Resize(10, 4);
  box->Settle(200);
  box->Resize(80, 25);
  ASSERT_TRUE(box->WaitFor([&](const Terminal& t) {
    for (int row = 8; row <= 16; ++row)
      if (t.Text(21, row, 40) != rows[static_cast<std::size_t>(row - 8)]) return false;
    return bool(t.Find("usage: quire.exe <filename.ans>"));
  })) << box->Screen().Dump();
  box->Send(kEnter);
  ASSERT_TRUE(box->WaitExit());
  EXPECT_EQ(box->exit_code, 0);
}

// The bundled example ends on its last row: End shows its caption at the bottom.
TEST_P(ViewerTerm, TheExampleEndsOnItsOwnLastRow) {
  auto s = Start({std::string(QUIRE_SOURCE_DIR) + "/examples/harbour.ans"});
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return bool(t.Find("harbour.ans")); }))
      << s->Screen().Dump();
  s->Send(kEnd);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return t.Text(64, 25, 15) == "harbour at dusk"; }))
      << s->Screen().Dump();
  s->Send(kEsc);
  ASSERT_TRUE(s->WaitExit());
  EXPECT_EQ(s->exit_code, 0);
}

struct BoxCase {
  std::vector<std::string> args;
  std::string title;
  std::string text;
};

TEST_P(ViewerTerm, StartUpBoxesStayOpenOnEscAndCloseOnEnter) {
  fs::create_directory(dir_.path() / "sub");
  const BoxCase cases[] = {
      {{}, "Information", "usage: quire.exe <filename.ans>"},
      {{"missing.ans"}, "Error", "[missing.ans] is not found :-("},
      {{"sub", "art.ans"}, "Error", "[sub] is not found :-("},
  };
  for (const BoxCase& c : cases) {
    for (const Size size : {kSmall, kLarge}) {
      SCOPED_TRACE(c.text + " " + std::to_string(size.cols));
      auto s = Start(c.args, size, 6);
      ASSERT_TRUE(s->WaitFor([&](const Terminal& t) { return t.Find(c.title) && t.Find(c.text); }))
          << s->Screen().Dump();
      // The credits rotate while the box is open.
      ASSERT_TRUE(s->WaitFor([](const Terminal& t) {
        return t.RowText(1).find("[ ") != std::string::npos;
      })) << s->Screen().Dump();
      // Esc leaves the box open: the next frame of the credits, drawn once the viewer had the
      // Esc, still shows the box. Enter follows, so the Esc goes as the Esc that keys follow.
      ASSERT_TRUE(s->SendAndWaitRead(kEscThenMore)) << s->Screen().Dump();
      const std::string credits = s->Screen().RowText(1);
      ASSERT_TRUE(s->WaitFor([&](const Terminal& t) {
        return t.RowText(1) != credits && t.Find(c.title) && t.Find(c.text);
      })) << "Esc closed the box\n"
          << s->Screen().Dump();
      s->Send(kEnter);
      ExpectOrderlyEnd(*s, 6, "after Enter");
    }
  }
}

TEST_P(ViewerTerm, AClickOnOkClosesTheBox) {
  auto s = Start({}, kSmall, 6);
  ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return bool(t.Find("Information")); }))
      << s->Screen().Dump();
  // The 40 x 9 box stands at columns 20-59, rows 7-15 (from 0); its OK button at box column 15,
  // row 6. A click elsewhere in the box changes nothing.
  s->Send("\x1b[<0;25;10M\x1b[<0;25;10m");
  s->Settle(300);
  EXPECT_TRUE(s->Screen().Find("Information"));
  s->Send("\x1b[<0;39;14M\x1b[<0;39;14m");
  ExpectOrderlyEnd(*s, 6, "after the click");
}

TEST_P(ViewerTerm, CreditsRotateOnTheTopRow) {
  dir_.Write("art.ans", NumberedPicture(5));
  auto s = Start({"art.ans"});
  // Text 3 comes first, its highlight at the left end; text 1 follows from its right end.
  const std::string text3 = "[ arrows scroll the art, Esc leaves ]";
  const std::string text1 = "[ quire - a full-screen ANSI viewer ]";
  ASSERT_TRUE(s->WaitFor([&](const Terminal& t) { return t.Text(1, 1, 37) == text3; }))
      << s->Screen().Dump();
  // The highlight's centre in red on light grey, moving left a column at a time.
  auto centre = [](const Terminal& t) {
    for (int col = 1; col <= 38; ++col) {
      const Colour fg = t.Fg(col, 1);
      if (fg.is_rgb && fg.rgb == 0xAA0000) return col;
    }
    return 0;
  };
  ASSERT_TRUE(s->WaitFor([&](const Terminal& t) { return t.Text(1, 1, 37) == text1 && centre(t); }))
      << s->Screen().Dump();
  const int first = centre(s->Screen());
  ASSERT_GT(first, 2);
  ASSERT_TRUE(s->WaitFor([&](const Terminal& t) { return centre(t) == first - 2; }));
  s->Send(kEsc);
  ASSERT_TRUE(s->WaitExit());
  EXPECT_EQ(s->exit_code, 0);
}

TEST_P(ViewerTerm, BadInputsEndSoundly) {
  fs::create_directory(dir_.path() / "sub");
  dir_.Write("empty.ans", "");
  std::string garbage;
  for (int i = 0; i < 70000; ++i) garbage += static_cast<char>((i * 7919 + i / 13) & 0xFF);
  dir_.Write("garbage.bin", garbage);
  const std::string long_name(300, 'n');
  struct Case {
    std::string arg;
    bool box;  // a not-found box (closed by Enter) rather than the picture (left by Esc)
  } cases[] = {
      {"missing.ans", true},
      {"sub", true},
      {"empty.ans", false},
      {"/dev/null", false},
      {"garbage.bin", false},
      {long_name, true},
      {"a\x1b[2J\x07\x9b"
       "31mb",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "argument of " << c.arg.size() << " bytes: " << c.arg.substr(0, 20));
    auto s = Start({c.arg});
    if (c.box) {
      ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return bool(t.Find("Error")); }))
          << s->Screen().Dump();
      s->Send(kEnter);
    } else {
      ASSERT_TRUE(s->WaitFor([](const Terminal& t) { return t.RowText(1).find("[ ") == 0; }))
          << s->Screen().Dump();
      s->Send(kEsc);
    }
    ExpectOrderlyEnd(*s, 4, "after the input");
  }
}

TEST_P(ViewerTerm, ArgumentBytesShowAsGlyphs) {
  auto s =
      Start({"a\x1b[2J\x7f\x9b"
             "b"});
  // ESC, DEL and an 8-bit CSI are glyphs in the box, never acted on. The 16-bit profile's
  // argument ends at the ESC, as at any byte up to a blank.
  const std::string want =
      GetParam().sixteen_bit
          ? "[a]"
          : "[a" + Utf8(kCp437[0x1B]) + "[2J" + Utf8(kCp437[0x7F]) + Utf8(kCp437[0x9B]) + "b]";
  ASSERT_TRUE(s->WaitFor([&](const Terminal& t) { return bool(t.Find(want)); }))
      << s->Screen().Dump();
  s->Send(kEnter);
  ExpectOrderlyEnd(*s, 4, "after Enter");
}

TEST_P(ViewerTerm, CtrlCWhileLoadingAFifoEndsWithTheTerminalRestored) {
  const fs::path fifo = dir_.path() / "pipe.ans";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto s = Start({"pipe.ans"});
  // Loading: the viewer has the FIFO open and waits for its bytes (a writer may open it only
  // once a reader has).
  int writer = -1;
  ASSERT_TRUE(s->WaitFor([&](const Terminal&) {
    return (writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0;
  })) << s->Screen().Dump();
  s->Send("\x03");
  ASSERT_TRUE(s->WaitExit()) << "Ctrl-C did not end the program";
  EXPECT_TRUE(s->ModesRestored());
  EXPECT_TRUE(ModeAfter(s->Output(), 7, true));
  EXPECT_TRUE(MouseOff(s->Output()));
  EXPECT_FALSE(ModeAfter(s->Output(), 1049, false));
  ::close(writer);
}

// The 16-bit profile's row limit while the window loads: run-time error 214, the terminal given
// back (main screen, modes, mouse off) and the report the last text, below the shell's lines.
TEST(ViewerRowLimit, SixteenBitRowLimitEndsWith214AndTheReport) {
  TempDir dir{"quire-term"};
  std::string lines;
  for (int i = 0; i < 16400; ++i) lines += "\r\n";
  dir.Write("tall.ans", lines);
  Session s({QUIRE_DOS, "tall.ans"}, 80, 25, ShellScreen(4), dir.path().string());
  ASSERT_TRUE(s.WaitExit());
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.exit_code, 214);
  EXPECT_TRUE(s.ModesRestored());
  EXPECT_TRUE(ModeAfter(s.Output(), 7, true));
  EXPECT_TRUE(MouseOff(s.Output()));
  EXPECT_FALSE(ModeAfter(s.Output(), 1049, false));
  const Terminal& t = s.Screen();
  EXPECT_EQ(t.RowText(1), "$ line 1") << t.Dump();
  // The report's three lines end just above the cursor, and nothing follows them.
  EXPECT_EQ(t.CursorCol(), 1);
  const int first = t.CursorRow() - 3;
  ASSERT_GE(first, 1) << t.Dump();
  EXPECT_EQ(t.RowText(first).rfind("A bug #214, was founded at ", 0), 0u) << t.Dump();
  EXPECT_EQ(t.RowText(first + 1).rfind("Please report to ", 0), 0u) << t.Dump();
  for (int row = t.CursorRow(); row <= t.Rows(); ++row) EXPECT_EQ(t.RowText(row), "") << t.Dump();
  // No banner: a fault skips the orderly shut-down.
  EXPECT_FALSE(t.Find("full-screen ANSI viewer"));
}

// An endless picture (/dev/zero: rows of blanks without end) outgrows the memory the program
// may take: that ends as a failed allocation does, with run-time error 203, the terminal given
// back and the report the last text, long before the machine runs out (here a ceiling of 64 MiB
// by the setting, with a 1 GiB address-space limit as a guard), instead of the system's
// out-of-memory killer ending the program and leaving the terminal raw.
TEST(ViewerMemory, APictureTooLargeForMemoryEndsWith203AndTheReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
  TempDir dir{"quire-term"};
  Session s({"/bin/sh", "-c", "ulimit -v 1048576 && QUIRE_MEMORY_CEILING=64 exec \"$0\" /dev/zero",
             QUIRE_OS2},
            80, 25, ShellScreen(4), dir.path().string());
  ASSERT_TRUE(s.WaitExit(std::chrono::seconds(60))) << s.Screen().Dump();
  EXPECT_TRUE(s.exited) << "signal " << s.signal;
  EXPECT_EQ(s.exit_code, 203);
  EXPECT_LT(s.peak_kib, 256 * 1024) << "the picture passed its ceiling";
  EXPECT_TRUE(s.ModesRestored());
  EXPECT_TRUE(ModeAfter(s.Output(), 7, true));
  EXPECT_TRUE(MouseOff(s.Output()));
  EXPECT_FALSE(ModeAfter(s.Output(), 1049, false));
  const Terminal& t = s.Screen();
  EXPECT_EQ(t.RowText(1), "$ line 1") << t.Dump();
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.Find("Found bug number 203 at ")) << t.Dump();
  // The report ends the output.
  EXPECT_EQ(t.CursorCol(), 1);
  for (int row = t.CursorRow(); row <= t.Rows(); ++row) EXPECT_EQ(t.RowText(row), "") << t.Dump();
}

// A file whose name holds an escape sequence opens, and its title shows the bytes as glyphs.
TEST(ViewerTitle, NameBytesShowAsGlyphsInTheTitle) {
  TempDir dir{"quire-term"};
  const std::string name =
      "a\x1b[2J\x7f"
      "b.ans";
  dir.Write(name, "picture");
  Session s({QUIRE_OS2, name}, 80, 25, ShellScreen(4), dir.path().string());
  const std::string want = "a" + Utf8(kCp437[0x1B]) + "[2J" + Utf8(kCp437[0x7F]) + "b.ans";
  ASSERT_TRUE(s.WaitFor([&](const Terminal& t) {
    return t.Text(1, 2, 80).find(want) != std::string::npos && t.RowText(3) == "picture";
  })) << s.Screen().Dump();
  s.Send(kEsc);
  ExpectOrderlyEnd(s, 4, "after Esc");
}

INSTANTIATE_TEST_SUITE_P(Profiles, ViewerTerm, ::testing::Values(kDos, kOs2),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace term
