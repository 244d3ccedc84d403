// The one owner of a terminal's output: where its bytes go (a sink), the one encoder that knows
// the terminal's cursor and rendition, and the one record of what its screen shows. The console
// model and the framework's driver both draw through it, so neither has to guess what the other
// sent; a stop and a continue make it forget both at once.
#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cell.h"
#include "console/encoder.h"
#include "console/image_layer.h"
#include "console/screen_updater.h"

namespace console {

// Where a terminal's bytes go: the terminal itself, or a recording in tests.
class Sink {
 public:
  virtual ~Sink() = default;
  // Sends bytes to the terminal at once, in one write.
  virtual void Write(std::string_view bytes) = 0;
  // Whether exact 24-bit colours may be sent.
  virtual bool TrueColour() const = 0;
  // Whether a bell should sound (the 32-bit profile rings only on a graphical desktop).
  virtual bool BellAvailable() const = 0;
  // Drops keys typed but not yet read (the break key's clean-up).
  virtual void FlushInput() {}
};

class Terminal {
 public:
  // program: the program's controlling terminal, whose modes the termination chain gives back
  // (tty_state keeps them) and which a stop and continue take away; else a terminal of a test or
  // a hidden console.
  explicit Terminal(Sink& sink, bool program = false);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool TrueColour() const { return sink_.TrueColour(); }
  bool BellAvailable() const { return sink_.BellAvailable(); }
  void FlushInput() { sink_.FlushInput(); }

  // The bytes under way and what the terminal is known to show.
  Encoder& Enc() { return enc_; }
  // Sends the bytes under way in one write.
  void Flush();

  // What the program changed, kept for the hand-back at the end and before a stop.
  void CursorVisibility(bool visible);
  void ShowCursorAtEnd();
  void AlternateScreen(bool on);
  // Where the cursor must be put should the program end now, because the console moves a hidden
  // cursor only when it draws; (0, 0) once it stands where the model has it.
  void PendingCursor(int col, int row);
  int PendingCol() const { return pending_col_; }
  int PendingRow() const { return pending_row_; }

  // True once after the terminal was taken back from a stop (or continued after one): its screen,
  // cursor and rendition are then unknown, and a console that owns the screen draws it again.
  bool Regained();

  // Makes the terminal show a whole screen of cells (width x height, row after row), sending only
  // what differs from the record, in one write; the cursor hidden or at the 0-based (x, y).
  void Show(std::span<const Cell> cells, int width, int height, bool cursor_visible, int x, int y);
  // Rows of the next screen moved up by n (down for a negative n): whoever scrolled says so.
  void RowsMoved(int n) { updater_.RowsMoved(n); }
  // What of each row of the next screen changed (one entry a row): the rest is not compared.
  void RowsChanged(std::span<const RowDamage> rows) { updater_.RowsChanged(rows); }
  // Forgets what the screen shows: the next Show draws it all.
  void Invalidate() {
    updater_.Invalidate();
    images_.Invalidate();
  }
  // What the terminal can draw besides cells, as its detection found it.
  void SetGraphics(const GraphicsSupport& graphics) { images_.SetGraphics(graphics); }
  const GraphicsSupport& GraphicsCaps() const { return images_.Caps(); }
  // The images of the next Show, over its cells; none: the cells alone. Whatever was drawn
  // before and is not asked for again is removed by that Show.
  void SetImages(std::vector<ImagePlacement> placements) {
    images_.SetPlacements(std::move(placements));
  }
  const ImageLayer& Images() const { return images_; }
  // Adds to the bytes under way what removes every image the screen may show (kitty's deleted,
  // the others cleared with the screen), and forgets the screen.
  void RemoveImages();
  // iCE colours for what is drawn from now on.
  void SetIce(bool on) { updater_.SetIce(on); }

 private:
  // Takes in a continue since the last look: the encoder and the record forget.
  void Sync();

  Sink& sink_;
  bool program_;
  Encoder enc_;
  ScreenUpdater updater_;
  ImageLayer images_;
  int pending_col_ = 0, pending_row_ = 0;
  bool regained_ = false;
};

}  // namespace console
