// What the windowing framework needs of a terminal: its size, input as events, and a way to show
// a whole screen of cells. The real driver works a terminal in raw mode; tests hand the
// framework a scripted fake.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "console/console.h"
#include "console/image_layer.h"
#include "console/input_event.h"
#include "console/screen_updater.h"

namespace console {

class TerminalDriver {
 public:
  virtual ~TerminalDriver() = default;

  // The screen's size in cells.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Waits at most timeout_ms (0: only looks, negative: without limit) for input and returns
  // what came, in order; empty when nothing did. A resize shows as a kResize event (the size
  // above already the new one), a continue after a stop as kResume.
  virtual std::vector<InputEvent> Wait(int timeout_ms) = 0;

  // Makes the terminal show cells (width x height, row after row), sending only what differs
  // from what it shows now, in one write. The cursor is hidden when cursor_visible is false,
  // else it stands at the 0-based cursor_x, cursor_y.
  virtual void Show(std::span<const Cell> cells, int width, int height, bool cursor_visible,
                    int cursor_x, int cursor_y) = 0;

  // Says that rows of the next screen moved up by n (down for a negative n) since the last Show,
  // so it can move them on the terminal without searching for the move.
  virtual void RowsMoved(int n) { (void)n; }

  // Says what of each row of the next screen changed since the last Show (one entry a row), so
  // Show compares only that; without it every row is compared.
  virtual void RowsChanged(std::span<const RowDamage> rows) { (void)rows; }

  // Forgets what the terminal shows, so the next Show sends every cell (after a resume, or when
  // something else may have drawn on the terminal).
  virtual void Invalidate() = 0;

  // What the terminal can draw besides cells; a driver without images says none.
  virtual const GraphicsSupport& GraphicsCaps() const {
    static const GraphicsSupport none;
    return none;
  }
  // The images the next Show draws over its cells (none: the cells alone); what was drawn before
  // and is not asked for again goes.
  virtual void SetImages(std::vector<ImagePlacement> placements) { (void)placements; }

  // iCE colours for what Show draws from now on: attribute bit 7 as the bright half of the
  // background instead of blink. A driver without the choice keeps blink.
  virtual void SetIce(bool on) { (void)on; }

  // Where the cursor stood on the terminal's main screen when the program last came back from a
  // stop onto the alternate screen, as the terminal answered (1-based); false when it was not
  // asked or did not answer. Read after Shutdown, which waits a little for a late answer.
  virtual bool MainCursor(int& col, int& row) const {
    (void)col;
    (void)row;
    return false;
  }

  // Milliseconds of a monotonic clock, for double clicks and auto-repeat.
  virtual std::uint32_t NowMs() const = 0;

  // Gives the terminal back at an orderly end: mouse reporting off, the input mode as it was.
  // What is on the screen stays. The clean-up step of the termination chain does the same on
  // every other way out.
  virtual void Shutdown() = 0;
};

}  // namespace console
