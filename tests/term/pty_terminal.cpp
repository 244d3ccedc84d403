/*
 * Runs a program on a pseudo-terminal and plays what it writes into a libvterm screen that tests
 * can question. RunInTerminal preloads the shell's screen, spawns the child, then loops: output
 * goes into the raw record and through Feed, and the emulator's replies go back to the child as
 * input. When the child is gone it drains the pty and fills in the exit state and terminal modes.
 * Columns and rows count from 1 in Terminal's methods and from 0 inside libvterm.
 */
#include "pty_terminal.h"

#include "pty_spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace term {

Terminal::Terminal(int cols, int rows) : cols_(cols), rows_(rows) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Terminal::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table rather than a copy, so it has to outlive each
  // Terminal. One static table serves them all, since the user pointer says which object a call is
  // for.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      return Terminal::SetTermProp(prop, val, user);
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Programs that save the whole screen switch to the alternate screen and back.
  vterm_screen_enable_altscreen(screen_, 1);
  // The reset comes after the callbacks are set, so the cursor visibility it establishes reaches
  // SetTermProp too.
  vterm_screen_reset(screen_, 1);
}

Terminal::~Terminal() {
  vterm_free(vt_);
}

// The value is a union whose valid member depends on prop, so boolean is read only once prop is
// known to be the cursor's visibility.
int Terminal::SetTermProp(int prop, void* val, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<Terminal*>(user)->cursor_visible_ = static_cast<VTermValue*>(val)->boolean;
  return 1;
}

// Called by libvterm while Feed runs, for instance with the answer to a cursor position query. The
// bytes wait here until TakeReplies.
void Terminal::Output(const char* s, std::size_t len, void* user) {
  static_cast<Terminal*>(user)->replies_.append(s, len);
}

namespace {

// How many bytes at the end of bytes start a UTF-8 character that is not whole yet.
std::size_t UnfinishedUtf8(std::string_view bytes) {
  // Three bytes back is enough, as a four-byte character lacking its last byte has three. For a
  // piece ending in E2 94, back = 1 meets a continuation byte and back = 2 the lead of a
  // three-byte character, so 2 is returned; with 82 added, back = 3 equals the length and the
  // result is 0.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

void Terminal::Feed(std::string_view bytes) {
  // libvterm takes a character cut between two writes for a broken one (a U+FFFD, the rest
  // lost), so what a piece leaves unfinished goes with the next.
  std::string joined;
  if (!unfinished_.empty()) {
    joined = std::exchange(unfinished_, {}) + std::string(bytes);
    // bytes now views joined, which is why joined is declared outside this block.
    bytes = joined;
  }
  const std::size_t keep = UnfinishedUtf8(bytes);
  unfinished_.assign(bytes.substr(bytes.size() - keep));
  bytes.remove_suffix(keep);
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string Terminal::TakeReplies() {
  return std::exchange(replies_, {});
}

namespace {

VTermScreenCell CellOf(VTermScreen* screen, int col, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &cell);
  return cell;
}

Colour ColourOf(const VTermColor& c, bool foreground) {
  Colour out;
  out.is_default = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  out.is_rgb = VTERM_COLOR_IS_RGB(&c);
  if (out.is_rgb)
    out.rgb = (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
  else
    out.index = c.indexed.idx;
  return out;
}

}  // namespace

char32_t Terminal::Char(int col, int row) const {
  const VTermScreenCell cell = CellOf(screen_, col, row);
  // A cell never written holds 0 and reads as a space, so Text and RowText cannot tell it from a
  // written blank. Combining characters after the first code point are dropped.
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string Terminal::Text(int col, int row, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= cols_; ++c) out += Utf8(Char(c, row));
  return out;
}

std::string Terminal::RowText(int row) const {
  std::string out = Text(1, row, cols_);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

Colour Terminal::Fg(int col, int row) const {
  return ColourOf(CellOf(screen_, col, row).fg, true);
}

Colour Terminal::Bg(int col, int row) const {
  return ColourOf(CellOf(screen_, col, row).bg, false);
}

bool Terminal::Blink(int col, int row) const {
  return CellOf(screen_, col, row).attrs.blink;
}

std::optional<std::pair<int, int>> Terminal::Find(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row) {
    // Cells are one code point each, so a byte offset in the row maps back to a column by
    // counting the lead bytes before it.
    const std::string text = Text(1, row, cols_);
    // Each row is searched alone, so text that wraps onto the next row is not found. The topmost
    // match wins.
    const std::size_t at = text.find(utf8);
    if (at == std::string::npos) continue;
    int col = 1;
    // With "│ab" in the row, "ab" is at byte 3; the three bytes before it hold one lead byte, so
    // col ends at 2.
    for (std::size_t i = 0; i < at; ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++col;
    return std::pair{col, row};
  }
  return std::nullopt;
}

int Terminal::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int Terminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string Terminal::Dump() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    out += (row < 10 ? " " : "") + std::to_string(row) + "|";
    out += RowText(row);
    out += '\n';
  }
  return out;
}

// U+2302, for example, takes the three-byte branch and gives E2 8C 82.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Autowrap counts as on at the start, and the last sequence that touches it decides. ESC [ ? 25 ;
// 7 l turns it off, as 7 is among its parameters; a sequence cut off by the end of bytes changes
// nothing.
bool AutowrapAfter(std::string_view bytes) {
  bool on = true;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    if (bytes[i + 1] == 'c') {  // full reset
      on = true;
      continue;
    }
    if (bytes[i + 1] != '[' || i + 2 >= bytes.size() || bytes[i + 2] != '?') continue;
    // ESC [ ? p1 ; p2 ... h|l: any parameter 7 sets or resets autowrap.
    std::size_t j = i + 3;
    bool has7 = false;
    int value = 0;
    bool digits = false;
    for (; j < bytes.size(); ++j) {
      const char b = bytes[j];
      if (b >= '0' && b <= '9') {
        value = value * 10 + (b - '0');
        digits = true;
      } else if (b == ';') {
        has7 = has7 || (digits && value == 7);
        value = 0;
        digits = false;
      } else {
        break;
      }
    }
    // The last parameter has no semicolon after it, so it is checked here.
    has7 = has7 || (digits && value == 7);
    if (j < bytes.size() && has7) {
      if (bytes[j] == 'h') on = true;
      if (bytes[j] == 'l') on = false;
    }
  }
  return on;
}

bool RunResult::ModesRestored() const {
  // Fields are compared one by one because padding in termios could differ; line speeds are not
  // compared.
  return before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
         before.c_cflag == after.c_cflag && before.c_lflag == after.c_lflag &&
         std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
}

bool RunResult::AutowrapOn() const {
  return AutowrapAfter(output);
}

RunResult RunInTerminal(const RunOptions& options) {
  RunResult result;
  result.screen = std::make_unique<Terminal>(options.cols, options.rows);
  Terminal& terminal = *result.screen;
  terminal.Feed(options.screen);
  // Replies provoked by the shell's screen are dropped, or the program would receive them as its
  // first input.
  terminal.TakeReplies();

  PtyChild child = SpawnInPty(options.argv, ProgramEnvironment(options.colour_term), options.cols,
                              options.rows, options.cwd);
  if (child.pid < 0) {
    // A failed start is reported as a timeout, so tests that check timed_out fail on it.
    result.timed_out = true;
    return result;
  }
  const int master = child.master, slave = child.slave;
  const pid_t pid = child.pid;
  result.before = child.before;
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  char buffer[65536];
  int status = 0;
  bool reaped = false;
  bool hook_done = false;
  while (true) {
    pollfd p{master, POLLIN, 0};
    // The 50 ms limit lets a silent program still be reaped, shown to the hook and held to the
    // deadline.
    const int ready = ::poll(&p, 1, 50);
    if (ready > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        const std::string_view chunk(buffer, static_cast<std::size_t>(n));
        result.output.append(chunk);
        terminal.Feed(chunk);
        WriteAll(master, terminal.TakeReplies());
        // Tested only after a read, so even with send_after 0 the keys wait for the program's
        // first output. They go out once.
        if (!options.send.empty() && !result.sent && result.output.size() >= options.send_after) {
          WriteAll(master, options.send);
          result.sent = true;
        }
      }
    }
    // The hook runs each round until it returns true, and before waitpid, so the pid it gets still
    // belongs to the child.
    if (!reaped && options.while_running && !hook_done)
      hook_done = options.while_running(pid, result.output);
    if (!reaped) {
      if (::waitpid(pid, &status, WNOHANG) == pid) reaped = true;
    }
    // A child already reaped this round is not counted as late. SIGKILL cannot be caught, so the
    // blocking waitpid after it returns.
    if (!reaped && std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      reaped = true;
    }
    if (reaped) break;
  }
  // The child has gone: the rest of what it wrote.
  const std::string rest = ReadWhatIsThere(master);
  // The last output can hold the final cursor and mode sequences, so it goes into both the record
  // and the screen.
  result.output += rest;
  terminal.Feed(rest);
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  ::tcgetattr(slave, &result.after);
  ::close(master);
  ::close(slave);
  return result;
}

}  // namespace term
