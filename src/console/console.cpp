#include "console/console.h"

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <string>

#include "console/cp437.h"
#include "profile.h"
#include "support/terminate.h"

namespace console {
namespace {

// Attribute fields, as far as the terminal's rendition is concerned.
constexpr unsigned kFg = 1, kBg = 2, kBlink = 4, kAllFields = kFg | kBg | kBlink;

// Attribute colour numbers are in the display's order; SGR 30-37 are in ANSI order.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int r, g, b;
};
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

volatile std::sig_atomic_t break_pending = 0;

// Only the 16-bit profile installs it.
[[maybe_unused]] void OnBreak(int) {
  break_pending = 1;
}

bool IsBlankGlyph(std::uint8_t ch) {
  return ch == 0x20 || ch == 0x00 || ch == 0xFF;
}

// Which fields of an attribute the glyph of ch shows: a blank shows only its background. Every
// other glyph, the full block included, gets its whole attribute: many fonts leave a seam around
// a block, where a stale background would show.
unsigned VisibleFields(std::uint8_t ch) {
  return IsBlankGlyph(ch) ? kBg : kAllFields;
}

void AppendNumber(std::string& out, int n) {
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  (void)ec;
  out.append(buf, end);
}

// ESC [ n final, with n left out when it is the sequence's default of 1.
void AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

}  // namespace

void InstallBreakHandler() {
  if constexpr (profile::kBreakChecking) {
    struct sigaction sa {};
    sa.sa_handler = OnBreak;
    // No SA_RESTART: a wait for input (a FIFO without a writer) must return, so the break can
    // be acted on at once rather than at the next write.
    sa.sa_flags = 0;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
  }
}

struct Console::State {
  State(Backend& b, int w, int h) : backend(b), width(w), height(h), cells(w * h) {}

  Backend& backend;
  int width, height;
  std::vector<Cell> cells;
  int col = 1, row = 1;
  std::uint8_t attr = 0x07;
  bool visible = true;

  // What the terminal is known to show. 0 (column, row) and -1 (rendition) mean unknown: a
  // write into the window's right column leaves the cursor at the window's edge or one past it,
  // depending on the terminal's width.
  int term_col = 0, term_row = 0;
  int term_attr = -1;
  int pending_col = 0, pending_row = 0;  // last told to the back end

  std::string out;  // the bytes of the operation under way

  Cell& At(int c, int r) { return cells[static_cast<std::size_t>((r - 1) * width + (c - 1))]; }

  // ---- terminal output -------------------------------------------------------------------

  void MoveTo(int c, int r) {
    if (term_row == r && term_col == c) return;
    std::string best = "\x1b[";
    if (r != 1 || c != 1) {
      if (r != 1) AppendNumber(best, r);
      if (c != 1) {
        best += ';';
        AppendNumber(best, c);
      }
    }
    best += 'H';
    std::string alt;
    auto consider = [&](int n, char final) {
      alt.clear();
      AppendCsi(alt, n, final);
      if (alt.size() < best.size()) best = alt;
    };
    if (term_row == r) {
      if (term_col != 0 && c > term_col) consider(c - term_col, 'C');
      if (term_col != 0 && c < term_col) consider(term_col - c, 'D');
      consider(c, 'G');
    } else if (term_row != 0) {
      if (c == 1 && r > term_row) consider(r - term_row, 'E');
      if (c == 1 && r < term_row) consider(term_row - r, 'F');
      if (term_col == c && r > term_row) consider(r - term_row, 'B');
      if (term_col == c && r < term_row) consider(term_row - r, 'A');
    }
    out += best;
    term_col = c;
    term_row = r;
  }

  // Puts the cursor on row r, in whatever column it stands.
  void MoveToRow(int r) {
    if (term_row == r) return;
    if (term_col != 0) return MoveTo(term_col, r);
    std::string best, alt;
    AppendCsi(best, r, 'd');
    if (term_row != 0) {
      AppendCsi(alt, r > term_row ? r - term_row : term_row - r, r > term_row ? 'B' : 'A');
      if (alt.size() < best.size()) best = alt;
    }
    out += best;
    term_row = r;
  }

  void AppendFg(int fg, bool true_color) {
    if (true_color) {
      out += "38;2;";
      AppendRgb(kVga[fg]);
    } else {
      AppendNumber(out, (fg & 8 ? 90 : 30) + kAnsiOrder[fg & 7]);
    }
  }
  void AppendBg(int bg, bool true_color) {
    if (true_color) {
      out += "48;2;";
      AppendRgb(kVga[bg]);
    } else {
      AppendNumber(out, 40 + kAnsiOrder[bg]);
    }
  }
  void AppendRgb(const Rgb& c) {
    AppendNumber(out, c.r);
    out += ';';
    AppendNumber(out, c.g);
    out += ';';
    AppendNumber(out, c.b);
  }

  // Makes the terminal's rendition show the given fields of a; the others may stay different.
  void SetRendition(std::uint8_t a, unsigned fields) {
    const bool true_color = backend.TrueColor();
    if (term_attr < 0) {
      out += "\x1b[0;";
      AppendFg(a & 0x0F, true_color);
      out += ';';
      AppendBg((a >> 4) & 7, true_color);
      if (a & 0x80) out += ";5";
      out += 'm';
      term_attr = a;
      return;
    }
    const unsigned differ = ((term_attr ^ a) & 0x0F ? kFg : 0) |
                            ((term_attr ^ a) & 0x70 ? kBg : 0) |
                            ((term_attr ^ a) & 0x80 ? kBlink : 0);
    const unsigned send = differ & fields;
    if (send == 0) return;
    out += "\x1b[";
    bool first = true;
    auto sep = [&] {
      if (!first) out += ';';
      first = false;
    };
    if (send & kFg) {
      sep();
      AppendFg(a & 0x0F, true_color);
    }
    if (send & kBg) {
      sep();
      AppendBg((a >> 4) & 7, true_color);
    }
    if (send & kBlink) {
      sep();
      out += (a & 0x80) ? "5" : "25";
    }
    out += 'm';
    unsigned keep = 0;
    if (send & kFg) keep |= 0x0F;
    if (send & kBg) keep |= 0x70;
    if (send & kBlink) keep |= 0x80;
    term_attr = (term_attr & ~keep & 0xFF) | (a & keep);
  }

  // Draws the model's cell at (c, r).
  void Draw(int c, int r) {
    const Cell& cell = At(c, r);
    MoveTo(c, r);
    SetRendition(cell.attr, VisibleFields(cell.ch));
    out += Cp437Utf8(cell.ch);
    term_col = (c == width) ? 0 : c + 1;
  }

  // ---- the model ---------------------------------------------------------------------------

  void ScrollUp() {
    std::copy(cells.begin() + width, cells.end(), cells.begin());
    std::fill(cells.end() - width, cells.end(), Cell{0x20, attr});
    // The window's bottom row is the terminal's: an index there scrolls the whole screen and
    // fills the new row with the current background.
    MoveToRow(height);
    SetRendition(attr, kBg);
    out +=
        "\x1b"
        "D";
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
        if (backend.BellAvailable()) out += '\x07';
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
    if (visible) MoveTo(col, row);
    if (!out.empty()) {
      backend.Write(out);
      out.clear();
    }
    const bool in_place = term_col == col && term_row == row;
    const int pc = in_place ? 0 : col, pr = in_place ? 0 : row;
    if (pc != pending_col || pr != pending_row) {
      pending_col = pc;
      pending_row = pr;
      backend.PendingCursor(pc, pr);
    }
  }

  void CheckBreak() {
    if constexpr (profile::kBreakChecking) {
      if (!break_pending) return;
      break_pending = 0;
      backend.FlushInput();
      for (char ch : std::string_view("^C\r\n")) WriteByte(static_cast<std::uint8_t>(ch));
      Finish();
      Halt(255);
    }
  }
};

Console::Console(Backend& backend, int width, int height, int col, int row)
    : state_(std::make_unique<State>(backend, std::max(width, 1), std::max(height, 1))) {
  State& s = *state_;
  s.col = std::clamp(col, 1, s.width);
  s.row = std::clamp(row, 1, s.height);
  // The model alone decides where text wraps.
  s.out = "\x1b[?7l";
  s.Finish();
}

Console::~Console() = default;

int Console::Width() const {
  return state_->width;
}
int Console::Height() const {
  return state_->height;
}

std::uint8_t Console::ConsoleCol() const {
  return static_cast<std::uint8_t>(state_->col);
}
std::uint8_t Console::ConsoleRow() const {
  return static_cast<std::uint8_t>(state_->row);
}

void Console::ConsoleGoto(std::uint8_t col, std::uint8_t row) {
  State& s = *state_;
  if (col == 0 || row == 0 || col > s.width || row > s.height) return;
  s.col = col;
  s.row = row;
  s.Finish();
}

void Console::ConsoleClear() {
  State& s = *state_;
  std::fill(s.cells.begin(), s.cells.end(), Cell{0x20, s.attr});
  s.SetRendition(s.attr, kBg);
  s.out += "\x1b[2J";
  s.col = 1;
  s.row = 1;
  s.Finish();
}

void Console::ConsoleClearEol() {
  State& s = *state_;
  for (int c = s.col; c <= s.width; ++c) s.At(c, s.row) = Cell{0x20, s.attr};
  s.MoveTo(s.col, s.row);
  s.SetRendition(s.attr, kBg);
  AppendCsi(s.out, s.width - s.col + 1, 'X');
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
  s.CheckBreak();
  s.WriteByte(b);
  s.Finish();
}

void Console::ConsoleWrite(std::string_view text) {
  State& s = *state_;
  s.CheckBreak();
  for (char ch : text) s.WriteByte(static_cast<std::uint8_t>(ch));
  s.Finish();
}

void Console::ConsoleHideCursor() {
  State& s = *state_;
  s.visible = false;
  s.out += "\x1b[?25l";
  s.Finish();
}

bool Console::CursorVisible() const {
  return state_->visible;
}

Rect Console::ConsoleWindow() const {
  return Rect{1, 1, state_->width, state_->height};
}

std::vector<Cell> Console::ConsoleSaveRect(const Rect& r) const {
  std::vector<Cell> block;
  if (r.right < r.left || r.bottom < r.top) return block;
  block.reserve(static_cast<std::size_t>(std::int64_t{r.right} - r.left + 1) *
                static_cast<std::size_t>(std::int64_t{r.bottom} - r.top + 1));
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) block.push_back(CellAt(col, row));
  }
  return block;
}

void Console::ConsoleRestoreRect(const Rect& r, const std::vector<Cell>& cells) {
  State& s = *state_;
  if (r.right < r.left || r.bottom < r.top) return;
  const int w = r.right - r.left + 1;
  for (int row = std::max(r.top, 1); row <= std::min(r.bottom, s.height); ++row) {
    for (int col = std::max(r.left, 1); col <= std::min(r.right, s.width); ++col) {
      const std::size_t i = static_cast<std::size_t>((row - r.top) * w + (col - r.left));
      if (i >= cells.size()) continue;
      s.At(col, row) = cells[i];
      s.Draw(col, row);
    }
  }
  s.Finish();
}

const Cell& Console::CellAt(int col, int row) const {
  static const Cell kOutside{};
  const State& s = *state_;
  if (col < 1 || row < 1 || col > s.width || row > s.height) return kOutside;
  return s.cells[static_cast<std::size_t>((row - 1) * s.width + (col - 1))];
}

}  // namespace console
