/*
 * Gathers output for one terminal in a shared encoder and hands it to the sink in whole writes. A
 * frame passes through the image layer, the updater and the image layer again before Flush sends
 * and empties the buffer. On the program's own terminal, mode changes are also noted in tty_state.
 */
#include "console/terminal.h"

#include <algorithm>
#include <string>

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

void Terminal::RemoveImages() {
  if (!images_.MayShow()) return;
  enc_.Append(images_.Caps().protocol == ImageProtocol::kKitty ? "\x1b_Ga=d,d=A,q=2\x1b\\"
                                                               : "\x1b[2J");
  Invalidate();
  images_.SetPlacements({});
  images_.Forgotten();
  if (program_) tty::SetImagesShown(tty::ImagesShown::kNone);
}

// Show may take in the regain before anyone asks, so regained_ holds it until Regained reports it
// once.
void Terminal::Sync() {
  if (!program_ || !tty::TakeRegained()) return;
  enc_.Forget();
  Invalidate();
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
  // Earlier bytes leave first, so the buffer then holds this frame alone and what is inserted at
  // its front cannot overtake them.
  Flush();
  std::string pre;
  images_.Before(updater_, width, height, pre);
  updater_.Update(cells, width, height, cursor_visible, x, y);
  images_.After(updater_, enc_);
  std::string& out = enc_.Out();
  // Strips are drawn after Update has placed the cursor, so it is placed again. MoveTo counts from
  // 1: x = 80 at width 80 is clamped to 79 and sent as column 80.
  if (images_.StripsDrawn() > 0 && cursor_visible && width > 0 && height > 0)
    enc_.MoveTo(std::clamp(x, 0, width - 1) + 1, std::clamp(y, 0, height - 1) + 1);
  if (!pre.empty()) out.insert(0, pre);
  // A frame with pictures is shown whole where the terminal can hold its drawing back (mode
  // 2026); the others ignore the mode, and a terminal without images never sees it.
  if (ImagesUsable(images_.Caps()) && !out.empty()) {
    // Inserted after pre, so that those bytes fall inside the held-back frame too.
    out.insert(0, "\x1b[?2026h");
    out += "\x1b[?2026l";
  }
  if (program_) {
    const bool showing = images_.Showing();
    tty::SetImagesShown(!showing ? tty::ImagesShown::kNone
                        : images_.Caps().protocol == ImageProtocol::kKitty
                            ? tty::ImagesShown::kKitty
                            : tty::ImagesShown::kInCells);
  }
  Flush();
}

}  // namespace console
