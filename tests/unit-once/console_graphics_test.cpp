// Which images a terminal shows, from its answers to the start-up's query burst and from the
// environment: answers of real terminals (xterm -ti vt340, plain xterm, kitty), malformed and
// lying ones, keys typed among them, and tmux.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/graphics_support.h"

namespace console {
namespace {

GraphicsEnvironment Xterm() {
  return {.term = "xterm-256color"};
}

struct AnswerCase {
  const char* what;
  std::string_view bytes;
  ImageProtocol protocol;
  std::string keys;
  bool answered;
  int cell_width = 0, cell_height = 0;
  int max_width = 0, max_height = 0, registers = 0;
};

TEST(GraphicsSupport, AnswersOfRealAndHostileTerminals) {
  const AnswerCase cases[] = {
      {"no answer", "", ImageProtocol::kNone, "", false},
      // As xterm -ti vt340 answers (it keeps CSI 16 t to itself).
      {"xterm -ti vt340", "\x1b[?1;0;1024S\x1b[?2;0;1000;780S\x1b[?63;1;2;4;6;9;15;16;22;28c",
       ImageProtocol::kSixel, "", true, 0, 0, 1000, 780, 1024},
      {"plain xterm", "\x1b[?1;3S\x1b[?2;3S\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       ImageProtocol::kNone, "", true},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[?62;c", ImageProtocol::kKitty, "", true, 9,
       20},
      {"kitty without the image it was asked for", "\x1b_Gi=31;ENODATA:no data\x1b\\\x1b[?62;c",
       ImageProtocol::kNone, "", true},
      {"another program's kitty answer", "\x1b_Gi=7;OK\x1b\\\x1b[?62;c", ImageProtocol::kNone, "",
       true},
      // mlterm's XTSMGRAPHICS has answered with values missing or zero: it tells nothing.
      {"malformed XTSMGRAPHICS", "\x1b[?2;0;1920S\x1b[?2;0;0;0S\x1b[?1;0S\x1b[?63;1;2;3;4;7;29c",
       ImageProtocol::kSixel, "", true},
      {"keys typed among the answers", "ab\x1b[A\x1b[?1;0;16S c\x1b[?62;4c\r",
       ImageProtocol::kSixel, "ab\x1b[A c\r", true, 0, 0, 0, 0, 16},
      {"garbage", "\x1b[?6:2;;c\x1b\x1b[99;9t\x7f", ImageProtocol::kNone, "\x1b\x1b[99;9t\x7f",
       true},
      // A sequence broken off by another is dropped: kept, it would take in the key after the
      // answers between them.
      {"a broken sequence, an answer and a key", "\x1b[?\x1b_Gi=31;OK\x1b\\\x1b[?62;4cq",
       ImageProtocol::kKitty, "q", true},
      {"an answer cut off by the wait", "\x1b[?1;0;16S\x1b[?63;4", ImageProtocol::kNone,
       "\x1b[?63;4", false},
      {"kitty's answer cut off", "q\x1b_Gi=31;O", ImageProtocol::kNone, "q\x1b_Gi=31;O", false},
      {"DA1 only, the rest not understood", "\x1b[?62;4c", ImageProtocol::kSixel, "", true},
      {"a kitty answer but no DA1 (late, or another program's)", "\x1b_Gi=31;OK\x1b\\",
       ImageProtocol::kNone, "", false},
      {"cell size of 0", "\x1b[6;0;0t\x1b[?62;4c", ImageProtocol::kSixel, "", true},
      {"cell size past belief", "\x1b[6;5000;9t\x1b[?62;4c", ImageProtocol::kSixel, "", true},
      {"sixel geometry past belief", "\x1b[?2;0;99999999;10S\x1b[?62;4c", ImageProtocol::kSixel, "",
       true},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    const GraphicsAnswers answers = ParseGraphicsAnswers(c.bytes);
    EXPECT_EQ(answers.keys, c.keys);
    EXPECT_EQ(HasDa1Answer(c.bytes), c.answered);
    const GraphicsSupport g = DecideGraphics(Xterm(), &answers, 0, 0);
    EXPECT_EQ(g.protocol, c.protocol);
    EXPECT_EQ(g.answered, c.answered);
    EXPECT_EQ(g.cell_width, c.cell_width);
    EXPECT_EQ(g.cell_height, c.cell_height);
    EXPECT_EQ(g.sixel_max_width, c.max_width);
    EXPECT_EQ(g.sixel_max_height, c.max_height);
    EXPECT_EQ(g.colour_registers, c.registers);
  }
}

TEST(GraphicsSupport, SynchronizedOutputWhereTheTerminalHasTheMode) {
  struct Case {
    std::string_view bytes;
    bool synchronized;
  };
  for (const Case& c :
       {Case{"\x1b[?2026;2$y\x1b[?62;c", true}, Case{"\x1b[?2026;1$y\x1b[?62;c", true},
        Case{"\x1b[?2026;0$y\x1b[?62;c", false}, Case{"\x1b[?2026;4$y\x1b[?62;c", false},
        Case{"\x1b[?62;c", false}, Case{"\x1b[?2026;2$y", false}}) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const GraphicsAnswers answers = ParseGraphicsAnswers(c.bytes);
    EXPECT_EQ(answers.keys, "");
    EXPECT_EQ(DecideGraphics(Xterm(), &answers, 0, 0).synchronized_output, c.synchronized);
  }
}

// The cell size: the terminal's CSI 16 t answer, else the window's pixels over its cells, each
// only when believable.
TEST(GraphicsSupport, CellSizeFromTheAnswerOrTheWindow) {
  const GraphicsAnswers told = ParseGraphicsAnswers("\x1b[6;20;9t\x1b[?62;4c");
  const GraphicsAnswers silent = ParseGraphicsAnswers("\x1b[?62;4c");
  GraphicsSupport g = DecideGraphics(Xterm(), &told, 6, 13);
  EXPECT_EQ(g.cell_width, 9);
  EXPECT_EQ(g.cell_height, 20);
  g = DecideGraphics(Xterm(), &silent, 6, 13);
  EXPECT_EQ(g.cell_width, 6);
  EXPECT_EQ(g.cell_height, 13);
  EXPECT_TRUE(g.CellKnown());
  g = DecideGraphics(Xterm(), &silent, 819, 13);  // 65535 pixels over 80 columns
  EXPECT_FALSE(g.CellKnown());
  g = DecideGraphics(Xterm(), &silent, 0, 0);
  EXPECT_FALSE(g.CellKnown());
}

TEST(GraphicsSupport, FromTheEnvironmentAlone) {
  struct Case {
    const char* what;
    GraphicsEnvironment env;
    ImageProtocol protocol;
  };
  const Case cases[] = {
      {"kitty", {.term = "xterm-kitty"}, ImageProtocol::kKitty},
      {"kitty by its window",
       {.term = "xterm-256color", .kitty_window_id = "1"},
       ImageProtocol::kKitty},
      {"Ghostty", {.term = "xterm-ghostty"}, ImageProtocol::kKitty},
      {"foot", {.term = "foot"}, ImageProtocol::kSixel},
      {"mlterm", {.term = "mlterm"}, ImageProtocol::kSixel},
      {"iTerm2", {.term = "xterm-256color", .term_program = "iTerm.app"}, ImageProtocol::kIterm},
      {"WezTerm", {.term = "xterm-256color", .term_program = "WezTerm"}, ImageProtocol::kIterm},
      {"xterm says nothing of sixel", Xterm(), ImageProtocol::kNone},
      {"a dumb terminal", {.term = "dumb", .kitty_window_id = "1"}, ImageProtocol::kNone},
      {"the Linux console", {.term = "linux"}, ImageProtocol::kNone},
      {"no TERM", {.kitty_window_id = "1"}, ImageProtocol::kNone},
      {"GNU screen inside kitty",
       {.term = "screen", .kitty_window_id = "1", .sty = "1.pts"},
       ImageProtocol::kNone},
      {"tmux inside kitty",
       {.term = "tmux-256color", .kitty_window_id = "1", .tmux = "/tmp/tmux-0/default,1,0"},
       ImageProtocol::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecideGraphics(c.env, nullptr, 0, 0).protocol, c.protocol);
  }
  EXPECT_FALSE(MayQueryGraphics({.term = "dumb"}));
  EXPECT_FALSE(MayQueryGraphics({.term = "linux"}));
  EXPECT_TRUE(MayQueryGraphics(Xterm()));
}

// Kitty and iTerm2 carry our PNG, exact for 24-bit colours too: preferred to sixel.
TEST(GraphicsSupport, KittyThenItermThenSixel) {
  const GraphicsAnswers both = ParseGraphicsAnswers("\x1b_Gi=31;OK\x1b\\\x1b[?62;4c");
  EXPECT_EQ(DecideGraphics(Xterm(), &both, 0, 0).protocol, ImageProtocol::kKitty);
  const GraphicsAnswers sixel = ParseGraphicsAnswers("\x1b[?62;4c");
  const GraphicsSupport wezterm =
      DecideGraphics({.term = "xterm-256color", .term_program = "WezTerm"}, &sixel, 0, 0);
  EXPECT_EQ(wezterm.protocol, ImageProtocol::kIterm);
  EXPECT_TRUE(wezterm.sixel);
}

// Inside tmux the DA1 answer is tmux's own; kitty's can only come from outside, through the
// passthrough, which must then carry the images too.
TEST(GraphicsSupport, InsideTmux) {
  const GraphicsEnvironment tmux{.term = "tmux-256color", .tmux = "/tmp/tmux-0/default,1,0"};
  const std::string queries = GraphicsQueries(true);
  EXPECT_EQ(queries.rfind("\x1bPtmux;\x1b\x1b_Gi=31,", 0), 0u) << queries;
  EXPECT_EQ(queries.substr(queries.size() - 3), "\x1b[c");
  EXPECT_EQ(GraphicsQueries(false).rfind("\x1b_Gi=31,s=1,v=1,a=q,", 0), 0u);

  const GraphicsAnswers kitty = ParseGraphicsAnswers("\x1b_Gi=31;OK\x1b\\\x1b[?1;2c");
  GraphicsSupport g = DecideGraphics(tmux, &kitty, 0, 0);
  EXPECT_EQ(g.protocol, ImageProtocol::kKitty);
  EXPECT_TRUE(g.tmux_passthrough);
  const GraphicsAnswers own_sixel = ParseGraphicsAnswers("\x1b[?1;2;4c");
  g = DecideGraphics(tmux, &own_sixel, 0, 0);
  EXPECT_EQ(g.protocol, ImageProtocol::kSixel);
  EXPECT_FALSE(g.tmux_passthrough);
  const GraphicsAnswers cells = ParseGraphicsAnswers("\x1b[?1;2c");
  EXPECT_EQ(DecideGraphics(tmux, &cells, 0, 0).protocol, ImageProtocol::kNone);
}

// QUIRE_GRAPHICS_WAIT_MS lengthens (or shortens) the wait; anything but a whole number in range
// keeps the default.
TEST(GraphicsSupport, TheWaitTheEnvironmentAsksFor) {
  const std::pair<const char*, int> cases[] = {
      {"", kGraphicsWaitMs},
      {"1", 1},
      {"2500", 2500},
      {"10000", kMostGraphicsWaitMs},
      {"10001", kGraphicsWaitMs},
      {"0", kGraphicsWaitMs},
      {"-5", kGraphicsWaitMs},
      {"5s", kGraphicsWaitMs},
      {"99999999999", kGraphicsWaitMs},
  };
  for (const auto& [value, ms] : cases) EXPECT_EQ(GraphicsWaitMs(value), ms) << value;
}

}  // namespace
}  // namespace console
