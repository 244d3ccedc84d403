// Which images a terminal shows (sixel, kitty's graphics protocol, iTerm2's inline images), its
// largest sixel image and its cell size in pixels: asked once at start-up with one burst of
// queries ending in DA1, whose answer every terminal sends, so the wait ends there (or after
// kGraphicsWaitMs, or QUIRE_GRAPHICS_WAIT_MS, when nothing answers); the environment (TERM,
// TERM_PROGRAM, KITTY_WINDOW_ID, TMUX, ...) says the rest. Keys typed meanwhile are kept as input.
//
//   const console::GraphicsSupport g = console::DetectGraphics();  // the program's terminal
//   if (g.protocol == console::ImageProtocol::kSixel && g.CellKnown()) ...
//
// The parsing and the decision are pure (ParseGraphicsAnswers, DecideGraphics); only the two
// Detect functions touch a terminal.
#pragma once

#include <string>
#include <string_view>

namespace console {

enum class ImageProtocol { kNone, kKitty, kSixel, kIterm };

struct GraphicsSupport {
  ImageProtocol protocol = ImageProtocol::kNone;  // the one to use: kitty, iTerm2, sixel
  bool kitty = false;
  bool sixel = false;
  bool iterm = false;
  // Inside tmux: kitty's images go through its passthrough (formats::TmuxPassthrough); set only
  // when the terminal outside answered through it, so allow-passthrough is on.
  bool tmux_passthrough = false;
  // The largest sixel image (XTSMGRAPHICS), 0 when not told; and the colour registers.
  int sixel_max_width = 0, sixel_max_height = 0;
  int colour_registers = 0;
  // A character cell in pixels (CSI 16 t, else the window size the terminal gives), 0 when not
  // known or not believable.
  int cell_width = 0, cell_height = 0;
  bool answered = false;  // the DA1 answer came: the terminal answered the whole burst
  // Synchronized output (mode 2026, DECRQM's answer): a frame between CSI ? 2026 h and l shows
  // whole.
  bool synchronized_output = false;

  bool CellKnown() const { return cell_width > 0 && cell_height > 0; }
};

// What the terminal answered to the burst, and the bytes that were no answer (keys typed
// meanwhile, in their order).
struct GraphicsAnswers {
  bool da1 = false;
  bool da1_sixel = false;  // attribute 4
  bool kitty_ok = false;   // kitty's answer to our query came, and said OK
  int sixel_max_width = 0, sixel_max_height = 0;
  int colour_registers = 0;
  int cell_width = 0, cell_height = 0;
  bool synchronized_output = false;
  std::string keys;
};

// The environment variables the decision reads.
struct GraphicsEnvironment {
  std::string term{};
  std::string term_program{};
  std::string lc_terminal{};
  std::string kitty_window_id{};
  std::string tmux{};
  std::string sty{};                         // GNU screen's session
  std::string wait_ms{};                     // QUIRE_GRAPHICS_WAIT_MS
  static GraphicsEnvironment FromProcess();  // getenv
};

// How long the burst's answers are waited for at most, unless QUIRE_GRAPHICS_WAIT_MS says
// otherwise (a terminal over a slow link, or one drawing on a busy machine, answers later).
inline constexpr int kGraphicsWaitMs = 100;
inline constexpr int kMostGraphicsWaitMs = 10000;
// The wait QUIRE_GRAPHICS_WAIT_MS asks for: a whole number of milliseconds from 1 to
// kMostGraphicsWaitMs, else kGraphicsWaitMs.
int GraphicsWaitMs(std::string_view value);

// The queries: kitty's a=q (wrapped for tmux's passthrough inside tmux), XTSMGRAPHICS for the
// colour registers and the sixel geometry, CSI 16 t for the cell size, DECRQM for synchronized
// output, then DA1.
std::string GraphicsQueries(bool inside_tmux);
// Whether the environment allows a query at all (a dumb terminal, the Linux console and GNU
// screen would show the queries or cannot answer them).
bool MayQueryGraphics(const GraphicsEnvironment& env);
bool InsideTmux(const GraphicsEnvironment& env);

// The answers in bytes read after the burst. Answers that are malformed or out of range are
// dropped (the terminal tells nothing by them); everything that is not an answer is kept in keys.
// An answer cut off at the end is kept in keys too (the input decoder drops its rest).
GraphicsAnswers ParseGraphicsAnswers(std::string_view bytes);
// Whether bytes hold the DA1 answer, which ends the burst.
bool HasDa1Answer(std::string_view bytes);

// answers: null when the terminal was not asked. window_cell_*: the cell size from the window
// size in pixels (TIOCGWINSZ), 0 when it tells none.
GraphicsSupport DecideGraphics(const GraphicsEnvironment& env, const GraphicsAnswers* answers,
                               int window_cell_width, int window_cell_height);

// The program's terminal (console::tty): asks once, bounded by GraphicsWaitMs, keeps keys typed
// meanwhile for the input reader (tty::KeepEarlyInput). Without an interactive terminal of its
// own, or in the background, it decides from the environment. Later calls give the first answer.
GraphicsSupport DetectGraphics();
// The terminal that fd (standard output, say) is, opened on its own, for a program that does not
// take the terminal (quire-convert): the same exchange, with the terminal's modes set and put
// back here; keys typed meanwhile go back into the terminal's input where the system lets a
// program do that (TIOCSTI), else they are lost. Not a terminal, not the controlling one or not
// in the foreground: from the environment.
GraphicsSupport DetectGraphicsOn(int fd);

}  // namespace console
