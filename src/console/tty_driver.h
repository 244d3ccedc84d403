// The terminal driver on the program's controlling terminal: raw input decoded into events, SGR
// mouse reporting, the size at start and on every resize, a resume after a stop; screens are
// shown through the terminal's owner, which sends only what changed.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "console/input_decoder.h"
#include "console/terminal.h"
#include "console/terminal_driver.h"
#include "console/tty_state.h"

namespace console {

class TtyDriver final : public TerminalDriver {
 public:
  // How long an ESC waits for the rest of a sequence before it is the Esc key.
  static constexpr int kEscapeMs = 30;

  // Draws through terminal, the program's terminal (ProgramTerminal()).
  explicit TtyDriver(Terminal& terminal);
  ~TtyDriver() override;
  TtyDriver(const TtyDriver&) = delete;
  TtyDriver& operator=(const TtyDriver&) = delete;

  // Takes the terminal: raw input, mouse reporting on, the cursor hidden, the size read.
  void Start();

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::vector<InputEvent> Wait(int timeout_ms) override;
  void Show(std::span<const Cell> cells, int width, int height, bool cursor_visible, int cursor_x,
            int cursor_y) override;
  void Invalidate() override { term_.Invalidate(); }
  void SetIce(bool on) override { term_.SetIce(on); }
  const GraphicsSupport& GraphicsCaps() const override { return term_.GraphicsCaps(); }
  void SetImages(std::vector<ImagePlacement> placements) override {
    term_.SetImages(std::move(placements));
  }
  void RowsMoved(int n) override { term_.RowsMoved(n); }
  void RowsChanged(std::span<const RowDamage> rows) override { term_.RowsChanged(rows); }
  std::uint32_t NowMs() const override;
  void Shutdown() override;
  bool MainCursor(int& col, int& row) const override;

 private:
  // Reads the terminal's size; true when it changed.
  bool ReadSize();

  int fd_;
  int wake_[2] = {-1, -1};
  int width_ = 80, height_ = 25;
  bool active_ = false;
  bool input_closed_ = false;
  // The end of standard input (without a terminal) has been given as one Esc.
  bool closing_esc_given_ = false;
  tty::InputMode mode_before_ = tty::InputMode::kAsFound;
  std::uint32_t last_byte_ms_ = 0;
  // Cursor queries sent by a continue that the decoder has been told of, and the last answer.
  unsigned resume_queries_seen_ = 0;
  bool main_cursor_awaited_ = false, main_cursor_known_ = false;
  int main_col_ = 0, main_row_ = 0;
  InputDecoder decoder_;
  Terminal& term_;
};

// The program's terminal driver, created once and started on every call. The console kit's
// clean-up hands the terminal back on every way out; Shutdown does it at an orderly end.
TerminalDriver& StartTerminalDriver();

}  // namespace console
