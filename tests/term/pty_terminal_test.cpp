// The terminal harness proven on its own, with the shell and printf standing in for a program.
#include "pty_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace term {
namespace {

// Runs small bash scripts in the pseudo-terminal and compares the resulting screen, exit status
// and terminal modes with values worked out by hand. Each script goes in as argv, replacing any
// the caller set, while the other options pass through unchanged. Two tests need no child process:
// one feeds a Terminal directly, the other gives byte strings to AutowrapAfter.
RunResult RunShell(const std::string& script, RunOptions options = {}) {
  options.argv = {"/bin/bash", "-c", script};
  return RunInTerminal(options);
}

TEST(PtyTerminal, ShowsTextColoursAndCursorState) {
  RunOptions options;
  options.screen = "$ shell line\r\n";
  // The raw string leaves \033 for the shell's printf to turn into ESC. C gets 24-bit colours,
  // 255;255;85 being 0xFFFF55 and 0;0;170 being 0x0000AA. D gets palette colours: 93 is bright
  // colour 3, so index 8 + 3 = 11, and 44 is index 4.
  const RunResult r = RunShell(
      R"(printf 'ab\033[38;2;255;255;85;48;2;0;0;170mC\033[0;5;93;44mD\033[0m\033[?25l\033[?7l')",
      options);
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0);
  const Terminal& t = *r.screen;
  EXPECT_EQ(t.RowText(1), "$ shell line") << t.Dump();
  EXPECT_EQ(t.Text(1, 2, 4), "abCD");
  EXPECT_TRUE(t.Fg(1, 2).is_default);
  EXPECT_TRUE(t.Fg(3, 2).is_rgb);
  EXPECT_EQ(t.Fg(3, 2).rgb, 0xFFFF55u);
  EXPECT_EQ(t.Bg(3, 2).rgb, 0x0000AAu);
  EXPECT_FALSE(t.Blink(3, 2));
  EXPECT_FALSE(t.Fg(4, 2).is_rgb);
  EXPECT_EQ(t.Fg(4, 2).index, 11);
  EXPECT_EQ(t.Bg(4, 2).index, 4);
  EXPECT_TRUE(t.Blink(4, 2));
  // Four characters written from column 1 leave the cursor on column 5.
  EXPECT_EQ(t.CursorCol(), 5);
  EXPECT_EQ(t.CursorRow(), 2);
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_FALSE(r.AutowrapOn());
  EXPECT_EQ(t.Find("CD"), (std::pair{3, 2}));
}

TEST(PtyTerminal, DecodesUtf8AndSeesControllingTerminal) {
  // Output to /dev/tty proves the pty is the controlling terminal.
  const RunResult r = RunShell(R"(printf '\342\230\272\342\226\210x' > /dev/tty)");
  EXPECT_EQ(r.screen->Char(1, 1), U'\u263A');
  EXPECT_EQ(r.screen->Char(2, 1), U'\u2588');
  EXPECT_EQ(r.screen->Text(1, 1, 3), "\u263A\u2588x");
  EXPECT_EQ(r.screen->Find("x"), (std::pair{3, 1}));
}

// A read of the pty may end inside a character: cut anywhere, the text shows the same.
TEST(PtyTerminal, ACharacterCutBetweenReadsShowsWhole) {
  const std::string text = "A\u2591B\u00e9C\U00010348D";
  // The range includes 0 and size(), so an empty first or second piece is covered too, as is each
  // split inside the two-, three- and four-byte characters.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    Terminal t(20, 2);
    t.Feed(std::string_view(text).substr(0, cut));
    t.Feed(std::string_view(text).substr(cut));
    EXPECT_EQ(t.RowText(1), "A\u2591B\u00e9C\U00010348D");
  }
}

TEST(PtyTerminal, AnswersCursorPositionQueryWithChosenStart) {
  RunOptions options;
  options.screen = "line one\r\nline two\r\n\x1b[3;7H";
  // The reply ESC [3;7R has no newline, so raw mode is needed for read to get it, and -echo keeps
  // it off the screen. read stops at R and ${reply#?} drops the ESC, leaving "[3;7". Printing
  // starts at column 7, hence six blanks before "got".
  const RunResult r = RunShell(
      "stty raw -echo; printf '\\033[6n'; IFS= read -r -d R reply; stty sane; "
      "printf 'got %s' \"${reply#?}\"",
      options);
  EXPECT_EQ(r.screen->RowText(3), "      got [3;7") << r.screen->Dump();
  EXPECT_EQ(r.screen->RowText(1), "line one");
}

TEST(PtyTerminal, ReportsExitCodeSignalAndModes) {
  EXPECT_EQ(RunShell("exit 3").exit_code, 3);

  const RunResult changed = RunShell("stty -echo -icanon");
  EXPECT_FALSE(changed.ModesRestored());
  EXPECT_FALSE(changed.after.c_lflag & ECHO);

  const RunResult same = RunShell("stty -echo; stty echo");
  EXPECT_TRUE(same.ModesRestored());

  RunOptions quick;
  quick.timeout = std::chrono::milliseconds(300);
  // exec puts sleep in the shell's place, so the signal reported is that of sleep itself.
  const RunResult hung = RunShell("exec sleep 30", quick);
  EXPECT_TRUE(hung.timed_out);
  EXPECT_EQ(hung.signal, SIGKILL);
}

TEST(PtyTerminal, SendsInputAfterOutput) {
  RunOptions options;
  // The terminal's default input mode turns the carriage return into the newline that ends read's
  // line. The threshold of 5 is the length of "ready".
  options.send = "abc\r";
  options.send_after = 5;
  const RunResult typed = RunShell("printf 'ready'; read line; printf 'got:%s' \"$line\"", options);
  EXPECT_TRUE(typed.sent);
  EXPECT_TRUE(typed.screen->Find("got:abc")) << typed.screen->Dump();

  // Byte 3 is the interrupt character: the terminal driver turns it into SIGINT for the foreground
  // process group instead of passing it on as input.
  options.send = "\x03";
  const RunResult interrupted = RunShell("printf 'ready'; exec sleep 30", options);
  EXPECT_FALSE(interrupted.timed_out);
  EXPECT_EQ(interrupted.signal, SIGINT);
}

TEST(PtyTerminal, TracksAutowrap) {
  struct Case {
    std::string_view bytes;
    bool on;
  };
  // Mode 7 must be found among several parameters (25;7), but not inside 17 nor without the "?".
  // ESC c is a full reset, which turns autowrap back on; its literal is split because \x1bc would
  // read as a single hex escape.
  for (const Case& c : std::initializer_list<Case>{{"", true},
                                                   {"\x1b[?7l", false},
                                                   {"\x1b[?7lx\x1b[?7h", true},
                                                   {"\x1b[?25;7l", false},
                                                   {"\x1b[?7l\x1b[?17h", false},
                                                   {"\x1b[?7l\x1b[7h", false},
                                                   {"\x1b[?7l\x1b"
                                                    "c",
                                                    true}})
    EXPECT_EQ(AutowrapAfter(c.bytes), c.on) << c.bytes.substr(1);
}

}  // namespace
}  // namespace term
