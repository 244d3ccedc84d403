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
    if (!options.colorterm) options.colorterm = "truecolor";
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
  EXPECT_GE(took, milliseconds(1995));
  // The upper bound only shows it is not paced far slower: the harness and a busy machine add
  // their own time.
  EXPECT_LT(took, milliseconds(6000));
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
  EXPECT_FALSE(t.CursorVisible());
  // The first was on the terminal before the second.
  const std::size_t first = r.output.find("FIRST FILE"), second = r.output.find("SECOND");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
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
      {{"--help"}, 0, {"usage: quire-play [--baud N] [--ice] FILE..."}},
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
}

}  // namespace
}  // namespace term
