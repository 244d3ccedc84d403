#include "console/terminal.h"

#include "console/tty_state.h"

namespace console {

Terminal::Terminal(Sink& sink, bool program)
    : sink_(sink), program_(program), enc_(sink.TrueColour()), updater_(enc_) {}

void Terminal::Flush() {
  if (enc_.Out().empty()) return;
  sink_.Write(enc_.Out());
  enc_.Out().clear();
}

void Terminal::CursorVisibility(bool visible) {
  if (program_) tty::SetProgramCursorHidden(!visible);
}

void Terminal::ShowCursorAtEnd() {
  if (program_) tty::SetShowCursorAtEnd();
}

void Terminal::AlternateScreen(bool on) {
  if (program_) tty::SetAlternateScreen(on);
}

void Terminal::PendingCursor(int col, int row) {
  if (col == pending_col_ && row == pending_row_) return;
  pending_col_ = col;
  pending_row_ = row;
  if (program_) tty::SetPendingCursor(col, row);
}

void Terminal::Sync() {
  if (!program_ || !tty::TakeRegained()) return;
  enc_.Forget();
  updater_.Invalidate();
  regained_ = true;
}

bool Terminal::Regained() {
  Sync();
  const bool was = regained_;
  regained_ = false;
  return was;
}

void Terminal::Show(std::span<const Cell> cells, int width, int height, bool cursor_visible, int x,
                    int y) {
  Sync();
  Flush();
  updater_.Update(cells, width, height, cursor_visible, x, y);
  Flush();
}

}  // namespace console
