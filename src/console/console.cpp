#include "console/console.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <string>

#include "console/encoder.h"
#include "support/terminate.h"

namespace console {
namespace {

volatile std::sig_atomic_t break_pending = 0;

// Installed only with break checking.
void OnBreak(int) {
  break_pending = 1;
}

constexpr Cell kBlank{0x20, 0x07};

}  // namespace

void InstallBreakHandler(bool break_checking) {
  if (!break_checking) return;
  // A caller that has the interrupt ignored (a background job of a script) keeps it so, as
  // every other ending signal is kept.
  struct sigaction before {};
  if (sigaction(SIGINT, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = OnBreak;
  // No SA_RESTART: a wait for input (a FIFO without a writer) must return, so the break can be
  // acted on at once rather than at the next write.
  sa.sa_flags = 0;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

struct Console::State {
  State(Terminal* shared, std::unique_ptr<Terminal> own, int w, int h)
      : own_term(std::move(own)),
        term(shared ? *shared : *own_term),
        enc(term.Enc()),
        width(w),
        height(h),
        cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}

  std::unique_ptr<Terminal> own_term;  // when the console was given only a sink
  Terminal& term;
  // What the terminal shows, and the bytes of the operation under way: the terminal's own.
  Encoder& enc;
  int width, height;
  std::vector<Cell> cells;
  int col = 1, row = 1;
  std::uint8_t attr = 0x07;
  bool visible = true;
  // Whether the window's cells are all the console's own (after a clear), so it may draw them
  // again when the terminal lost them.
  bool owns_screen = false;
  // On the alternate screen: what the main screen shows, to be drawn over on the way back.
  bool alternate = false;
  std::vector<Cell> main_cells;
  bool main_cells_stale = false;

  bool hold = false;  // bytes wait in enc until the hold ends

  Cell& At(int c, int r) { return cells[static_cast<std::size_t>((r - 1) * width + (c - 1))]; }

  // ---- terminal output -------------------------------------------------------------------

  void Draw(int c, int r) { enc.Draw(c, r, At(c, r), c == width); }

  // After the terminal's screen has been cleared to blanks in 0x07, draws what differs.
  void DrawOverBlank(const std::vector<Cell>& shown) {
    for (int r = 1; r <= height; ++r) {
      for (int c = 1; c <= width; ++c) {
        const std::size_t i = static_cast<std::size_t>((r - 1) * width + (c - 1));
        const Cell& was = shown.empty() ? kBlank : shown[i];
        if (!enc.SameLook(cells[i], was)) Draw(c, r);
      }
    }
  }

  void ClearAndRedraw() {
    enc.SetRendition(kBlank.attr, kAllFields);
    enc.Append("\x1b[2J");
    DrawOverBlank({});
  }

  // Before each operation: the colour depth may have changed, and after a stop and continue a
  // screen the console owns must be drawn again (the terminal has forgotten what it showed).
  void Sync() {
    enc.SetTrueColour(term.TrueColour());
    if (term.Regained() && owns_screen && !alternate) ClearAndRedraw();
  }

  // ---- the model ---------------------------------------------------------------------------

  void ScrollUp() {
    std::copy(cells.begin() + width, cells.end(), cells.begin());
    std::fill(cells.end() - width, cells.end(), Cell{0x20, attr});
    // The window's bottom row is the terminal's: an index there scrolls the whole screen and
    // fills the new row with the current background.
    enc.MoveToRow(height);
    enc.SetRendition(attr, kBgField);
    enc.Append(
        "\x1b"
        "D");
  }

  void LineFeed() {
    if (row < height) {
      ++row;
    } else {
      ScrollUp();
    }
  }

  void WriteByte(std::uint8_t b) {
    switch (b) {
      case 0x0D:
        col = 1;
        return;
      case 0x0A:
        LineFeed();
        return;
      case 0x08:
        if (col > 1) --col;
        return;
      case 0x07:
        if (term.BellAvailable()) enc.Append("\x07");
        return;
      default:
        At(col, row) = Cell{b, attr};
        Draw(col, row);
        if (++col > width) {
          col = 1;
          LineFeed();
        }
    }
  }

  // Ends an operation: a visible cursor must stand where the model has it; everything goes to
  // the terminal in one write.
  void Finish() {
    if (visible) enc.MoveTo(col, row);
    if (!hold && !enc.Out().empty()) {
      term.Flush();
      // The cells drawn are the console's, not the framework's: the next screen shown through
      // the terminal draws everything rather than trust its record.
      term.Invalidate();
    }
    const bool in_place = enc.Col() == col && enc.Row() == row;
    term.PendingCursor(in_place ? 0 : col, in_place ? 0 : row);
  }

  // Only a break handler sets the flag.
  void CheckBreak() {
    if (!break_pending) return;
    break_pending = 0;
    term.FlushInput();
    for (char ch : std::string_view("^C\r\n")) WriteByte(static_cast<std::uint8_t>(ch));
    Finish();
    Halt(255);
  }

  bool IsWholeWindow(const Rect& r) const {
    return r.left == 1 && r.top == 1 && r.right == width && r.bottom == height;
  }
};

Console::Console(Terminal& terminal, int width, int height, int col, int row)
    : Console(&terminal, nullptr, width, height, col, row) {}

Console::Console(Sink& sink, int width, int height, int col, int row)
    : Console(nullptr, std::make_unique<Terminal>(sink), width, height, col, row) {}

Console::Console(Terminal* shared, std::unique_ptr<Terminal> own, int width, int height, int col,
                 int row)
    : state_(std::make_unique<State>(shared, std::move(own), std::max(width, 1),
                                     std::max(height, 1))) {
  State& s = *state_;
  s.col = std::clamp(col, 1, s.width);
  s.row = std::clamp(row, 1, s.height);
  // The model alone decides where text wraps.
  s.enc.Append("\x1b[?7l");
  s.Finish();
}

Console::~Console() = default;

Terminal& Console::Term() {
  return state_->term;
}

int Console::Width() const {
  return state_->width;
}
int Console::Height() const {
  return state_->height;
}

int Console::ConsoleCol() const {
  return state_->col;
}
int Console::ConsoleRow() const {
  return state_->row;
}

void Console::ConsoleGoto(int col, int row) {
  State& s = *state_;
  if (col < 1 || row < 1 || col > s.width || row > s.height) return;
  s.Sync();
  s.col = col;
  s.row = row;
  s.Finish();
}

void Console::ConsoleClear() {
  State& s = *state_;
  s.Sync();
  std::fill(s.cells.begin(), s.cells.end(), Cell{0x20, s.attr});
  s.enc.SetRendition(s.attr, kBgField);
  s.enc.Append("\x1b[2J");
  s.col = 1;
  s.row = 1;
  s.owns_screen = true;
  s.Finish();
}

void Console::ConsoleClearEol() {
  State& s = *state_;
  s.Sync();
  for (int c = s.col; c <= s.width; ++c) s.At(c, s.row) = Cell{0x20, s.attr};
  s.enc.MoveTo(s.col, s.row);
  s.enc.SetRendition(s.attr, kBgField);
  Encoder::AppendCsi(s.enc.Out(), s.width - s.col + 1, 'X');
  s.Finish();
}

std::uint8_t& Console::ConsoleAttr() {
  return state_->attr;
}
std::uint8_t Console::ConsoleAttr() const {
  return state_->attr;
}

void Console::ConsoleWrite(std::uint8_t b) {
  State& s = *state_;
  s.Sync();
  s.CheckBreak();
  s.WriteByte(b);
  s.Finish();
}

void Console::ConsoleWrite(std::string_view text) {
  State& s = *state_;
  s.Sync();
  s.CheckBreak();
  for (char ch : text) s.WriteByte(static_cast<std::uint8_t>(ch));
  s.Finish();
}

void Console::ConsoleHideCursor() {
  State& s = *state_;
  s.Sync();
  s.visible = false;
  s.enc.Append("\x1b[?25l");
  s.term.CursorVisibility(false);
  s.Finish();
}

bool Console::CursorVisible() const {
  return state_->visible;
}

Rect Console::ConsoleWindow() const {
  return Rect{1, 1, state_->width, state_->height};
}

std::vector<Cell> Console::ConsoleSaveRect(const Rect& r) {
  State& s = *state_;
  std::vector<Cell> block;
  if (r.right < r.left || r.bottom < r.top) return block;
  block.reserve(static_cast<std::size_t>(std::int64_t{r.right} - r.left + 1) *
                static_cast<std::size_t>(std::int64_t{r.bottom} - r.top + 1));
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) block.push_back(CellAt(col, row));
  }
  if (s.IsWholeWindow(r) && !s.alternate) {
    // The terminal keeps the main screen as it is; the alternate one starts blank, and the
    // console's cells are drawn there so the model still tells what the terminal shows.
    s.Sync();
    s.main_cells = s.cells;
    s.alternate = true;
    s.enc.Append("\x1b[?1049h");
    s.enc.Forget();
    s.term.AlternateScreen(true);
    s.ClearAndRedraw();
    s.Finish();
  }
  return block;
}

void Console::ConsoleRestoreRect(const Rect& r, const std::vector<Cell>& cells) {
  State& s = *state_;
  if (r.right < r.left || r.bottom < r.top) return;
  s.Sync();
  const bool leave = s.IsWholeWindow(r) && s.alternate;
  std::vector<Cell> shown;
  if (leave) {
    // No picture drawn on the alternate screen outlives it.
    s.term.RemoveImages();
    // The main screen comes back as it was; only cells that differ from it are drawn.
    s.enc.Append("\x1b[?1049l");
    s.enc.Forget();
    s.alternate = false;
    s.term.AlternateScreen(false);
    shown = std::move(s.main_cells);
    s.main_cells.clear();
    if (s.main_cells_stale) shown.clear();
    s.main_cells_stale = false;
  }
  const int w = r.right - r.left + 1;
  for (int row = std::max(r.top, 1); row <= std::min(r.bottom, s.height); ++row) {
    for (int col = std::max(r.left, 1); col <= std::min(r.right, s.width); ++col) {
      const std::size_t i = static_cast<std::size_t>((row - r.top) * w + (col - r.left));
      if (i < cells.size()) s.At(col, row) = cells[i];
      if (!leave) {
        if (i < cells.size()) s.Draw(col, row);
      } else if (!shown.empty()) {
        const std::size_t at = static_cast<std::size_t>((row - 1) * s.width + (col - 1));
        if (!s.enc.SameLook(s.At(col, row), shown[at])) s.Draw(col, row);
      }
    }
  }
  s.Finish();
}

bool Console::OnAlternateScreen() const {
  return state_->alternate;
}

void Console::ForgetMainScreen() {
  state_->main_cells_stale = state_->alternate;
}

void Console::SetIceColours(bool on) {
  state_->enc.SetIce(on);
}

void Console::ShowCursorAtEnd() {
  state_->term.ShowCursorAtEnd();
}

void Console::HoldOutput(bool on) {
  State& s = *state_;
  s.hold = on;
  if (!on) s.Finish();
}

const Cell& Console::CellAt(int col, int row) const {
  static const Cell kOutside{};
  const State& s = *state_;
  if (col < 1 || row < 1 || col > s.width || row > s.height) return kOutside;
  return s.cells[static_cast<std::size_t>((row - 1) * s.width + (col - 1))];
}

}  // namespace console
