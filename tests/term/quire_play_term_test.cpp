// quire-play in a pseudo-terminal: pacing, iCE colours, several files, and its errors.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace term {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const std::string kEsc = "\x1b";
const std::string kShell = "$ quire-play\r\n";

class QuirePlayTerm : public ::testing::Test {
 protected:
  QuirePlayTerm() {
    std::string pattern = (fs::temp_directory_path() / "quire-play-term-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  ~QuirePlayTerm() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }

  RunResult Run(std::vector<std::string> args, RunOptions options = {}) const {
    args.insert(args.begin(), QUIRE_PLAY);
    options.argv = args;
    options.cwd = dir_.string();
    options.screen = kShell;
    if (!options.colour_term) options.colour_term = "truecolor";
    return RunInTerminal(options);
  }

  fs::path dir_;
};

void ExpectEnd(const RunResult& r, int code) {
  ASSERT_FALSE(r.timed_out) << r.screen->Dump();
  EXPECT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exit_code, code);
  EXPECT_TRUE(r.ModesRestored());
  EXPECT_TRUE(r.AutowrapOn());
}

// 2400 baud is 240 bytes a second: 480 bytes take two seconds less one byte's time.
TEST_F(QuirePlayTerm, PacedPlayTakesTheTimeOfTheRate) {
  std::string art;
  for (int row = 1; row <= 6; ++row)
    art += kEsc + "[" + std::to_string(row) + ";1H" + std::string(74, 'a' + row);
  ASSERT_EQ(art.size(), 480u);
  Write("art.ans", art);
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = Run({"--baud", "2400", "art.ans"});
  const auto took = std::chrono::steady_clock::now() - start;
  ExpectEnd(r, 0);
  // Never sooner than the line allows. How close to the schedule it keeps is the pacer's test,
  // on a fake clock: here a busy machine adds time of its own.
  EXPECT_GE(took, milliseconds(1995));
  for (int row = 1; row <= 6; ++row)
    EXPECT_EQ(r.screen->RowText(row), std::string(74, 'a' + row)) << r.screen->Dump();
}

// Each file starts on a cleared screen in light grey on black, the interpreter in its ground state:
// the first file's colour and unfinished sequence do not reach the second.
TEST_F(QuirePlayTerm, FilesPlayOneAfterTheOther) {
  Write("one.ans", "FIRST FILE\r\n" + kEsc + "[44m" + kEsc + "[3;3H");
  Write("two.ans", "SECOND");
  const RunResult r = Run({"one.ans", "two.ans"});
  ExpectEnd(r, 0);
  const Terminal& t = *r.screen;
  EXPECT_EQ(t.RowText(1), "SECOND") << t.Dump();
  EXPECT_FALSE(t.Find("FIRST"));
  EXPECT_FALSE(t.Find("$ quire-play"));
  EXPECT_EQ(t.Bg(1, 1).rgb, 0x000000u);
  EXPECT_EQ(t.Bg(40, 10).rgb, 0x000000u);
  // Hidden while the files play, shown again at the end.
  EXPECT_NE(r.output.find("\x1b[?25l"), std::string::npos);
  EXPECT_TRUE(t.CursorVisible());
  // The first was on the terminal before the second.
  const std::size_t first = r.output.find("FIRST FILE"), second = r.output.find("SECOND");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

// A file saved on Unix ends its lines with LF alone: each starts the next line at column 0, as
// `cat` shows it on a terminal, and a blank line stays (no staircase).
TEST_F(QuirePlayTerm, BareLineFeedsStartTheNextLine) {
  Write("unix.ans", "one\n\n  three\nfour");
  const RunResult r = Run({"unix.ans"});
  ExpectEnd(r, 0);
  const Terminal& t = *r.screen;
  EXPECT_EQ(t.RowText(1), "one") << t.Dump();
  EXPECT_EQ(t.RowText(2), "") << t.Dump();
  EXPECT_EQ(t.RowText(3), "  three") << t.Dump();
  EXPECT_EQ(t.RowText(4), "four") << t.Dump();

  // A form feed in a played file clears the screen and starts again at the top, as the console
  // the animations were made for does (in a still picture it is a glyph).
  Write("cleared.ans",
        "gone\n\x0c"
        "after\nnext");
  const RunResult cleared = Run({"cleared.ans"});
  ExpectEnd(cleared, 0);
  EXPECT_FALSE(cleared.screen->Find("gone")) << cleared.screen->Dump();
  EXPECT_EQ(cleared.screen->RowText(1), "after") << cleared.screen->Dump();
  EXPECT_EQ(cleared.screen->RowText(2), "next") << cleared.screen->Dump();
}

// With --ice, attribute bit 7 is the bright half of the background and nothing blinks; without
// it, bit 7 blinks over the dark background.
TEST_F(QuirePlayTerm, IceColoursShowABrightBackground) {
  Write("art.ans", kEsc + "[0;5;33;44mX" + kEsc + "[0;1;5;37;41mY" + kEsc + "[0;36;42mZ");
  struct Cell {
    std::uint32_t bg;
    int bg_index;
    bool blink;
  };
  struct Case {
    bool ice;
    Cell x, y, z;
  };
  const Case cases[] = {
      {true, {0x5555FF, 12, false}, {0xFF5555, 9, false}, {0x00AA00, 2, false}},
      {false, {0x0000AA, 4, true}, {0xAA0000, 1, true}, {0x00AA00, 2, false}},
  };
  for (const Case& c : cases) {
    for (const char* colour_term : {"truecolor", ""}) {
      SCOPED_TRACE(testing::Message() << (c.ice ? "--ice " : "") << "COLORTERM=" << colour_term);
      RunOptions options;
      options.colour_term = colour_term;
      std::vector<std::string> args = {"art.ans"};
      if (c.ice) args.insert(args.begin(), "--ice");
      const RunResult r = Run(args, options);
      ExpectEnd(r, 0);
      const Terminal& t = *r.screen;
      ASSERT_EQ(t.RowText(1), "XYZ") << t.Dump();
      const bool rgb = *colour_term != '\0';
      int col = 1;
      for (const Cell& cell : {c.x, c.y, c.z}) {
        SCOPED_TRACE(col);
        const Colour bg = t.Bg(col, 1);
        EXPECT_EQ(bg.is_rgb, rgb);
        if (rgb) {
          EXPECT_EQ(bg.rgb, cell.bg) << std::hex << bg.rgb;
        } else {
          EXPECT_EQ(bg.index, cell.bg_index);
        }
        EXPECT_EQ(t.Blink(col, 1), cell.blink);
        ++col;
      }
      // The foreground keeps its own colour: bright white.
      if (rgb) {
        EXPECT_EQ(t.Fg(2, 1).rgb, 0xFFFFFFu);
      } else {
        EXPECT_EQ(t.Fg(2, 1).index, 15);
      }
    }
  }
}

// Mistakes are reported before the terminal is touched: the shell's screen stays.
TEST_F(QuirePlayTerm, ErrorsLeaveTheScreenAlone) {
  Write("art.ans", "PLAYED");
  fs::create_directory(dir_ / "folder");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{}, 2, {"quire-play: no file given", "Try 'quire-play --help' for more information."}},
      {{"--fast", "art.ans"}, 2, {"quire-play: unknown option '--fast'"}},
      {{"--baud", "12k", "art.ans"},
       2,
       {"quire-play: bad baud rate '12k': a whole number from 1 to 4294967295 is needed"}},
      {{"art.ans", "missing.ans", "folder"},
       1,
       {"quire-play: missing.ans: No such file or directory",
        "quire-play: folder: Is a directory"}},
      {{"--help"}, 0, {"usage: quire-play [--baud N] [--ice|--no-ice] [--info] FILE..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    const RunResult r = Run(c.args);
    ExpectEnd(r, c.code);
    const Terminal& t = *r.screen;
    EXPECT_EQ(t.RowText(1), "$ quire-play") << t.Dump();
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(t.RowText(2 + int(i)), c.lines[i]) << t.Dump();
    EXPECT_FALSE(t.Find("PLAYED"));
    EXPECT_TRUE(t.CursorVisible());
  }
}

// Ctrl-C ends a slow play at once, while it waits for the next byte's time, and the terminal is
// given back.
TEST_F(QuirePlayTerm, CtrlCWhileWaiting) {
  Write("art.ans", std::string(3000, '#'));  // 100 s at 300 baud
  RunOptions options;
  options.send = "\x03";
  options.send_after = 20;
  options.timeout = std::chrono::seconds(10);
  const RunResult r = Run({"--baud", "300", "art.ans"}, options);
  ASSERT_TRUE(r.sent);
  ASSERT_FALSE(r.timed_out);
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_TRUE(r.ModesRestored());
  EXPECT_TRUE(r.AutowrapOn());
  EXPECT_TRUE(r.screen->CursorVisible());
}

}  // namespace
}  // namespace term
