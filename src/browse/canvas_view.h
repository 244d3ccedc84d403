// A view of a picture of cells (a formats::Canvas): its own attributes, and where the picture has
// its own palette or 24-bit colours, the nearest of the terminal's 16.
// Delta is the picture's cell at the view's top-left; the wheel scrolls it. The preview and the
// full view both draw through it.
#pragma once

#include <cstdint>
#include <memory>

#include "formats/canvas.h"
#include "framework/draw_buffer.h"
#include "framework/view.h"

namespace browse {

// Fills the first width cells of buf with canvas row r from column col on; blanks in the
// canvas's fill attribute past its right edge or its last row (and for a missing canvas, 0x07).
void DrawCanvasRow(const formats::Canvas* canvas, int r, int col, int width, TDrawBuffer& buf);

class CanvasView : public TView {
 public:
  // Rows the wheel moves at a time.
  static constexpr int kWheelStep = 3;

  explicit CanvasView(const TRect& bounds);

  void Draw() override;
  void HandleEvent(TEvent& event) override;

  // Shows canvas (null: nothing) from its top-left.
  void SetCanvas(std::shared_ptr<const formats::Canvas> canvas);
  const formats::Canvas* Canvas() const { return canvas_.get(); }
  // Moves the top-left to (x, y), kept where the view stays within the picture (or at 0 when
  // the picture is smaller than the view); redraws when it moved.
  void ScrollTo(int x, int y);
  void ScrollBy(int dx, int dy) { ScrollTo(Delta.x + dx, Delta.y + dy); }
  // The largest top-left offsets.
  int MaxX() const;
  int MaxY() const;

  TPoint Delta;

 private:
  std::shared_ptr<const formats::Canvas> canvas_;
};

}  // namespace browse
