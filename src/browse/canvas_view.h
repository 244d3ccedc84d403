// A view of a picture of cells (a formats::Canvas): its own attributes, and where the picture has
// its own palette or 24-bit colours, the nearest of the terminal's 16.
// Delta is the picture's cell at the view's top-left; the wheel scrolls it. The preview and the
// full view both draw through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/graphics_support.h"
#include "formats/canvas.h"
#include "framework/draw_buffer.h"
#include "framework/view.h"

namespace browse {

// Fills the first width cells of buf with canvas row r from column col on; blanks in the
// canvas's fill attribute past its right edge or its last row (and for a missing canvas, 0x07).
void DrawCanvasRow(const formats::Canvas* canvas, int r, int col, int width, TDrawBuffer& buf);

class CanvasPixels;
class PixelSource;

// A view of a picture of cells, or, where the terminal draws images and pixels are asked for, of
// its exact pixels (PixelSource) at a whole-number zoom over cells the framework keeps blank.
// Delta then counts the terminal's cells over the picture's pixels, so the view scrolls by whole
// cell rows of the screen.
class CanvasView : public TView {
 public:
  // Rows the wheel moves at a time.
  static constexpr int kWheelStep = 3;

  explicit CanvasView(const TRect& bounds);
  ~CanvasView() override;

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t state, bool enable) override;

  // Shows canvas (null: nothing) from its top-left.
  void SetCanvas(std::shared_ptr<const formats::Canvas> canvas);
  const formats::Canvas* Canvas() const { return canvas_.get(); }
  // Pixels where the terminal can show them (else cells); ice: the iCE mode its pixels are
  // drawn in. The view keeps its place in the picture.
  void SetPixels(bool on, bool ice);
  // Whether the picture is shown as an image now.
  bool PixelsShown() const { return source_ != nullptr; }
  const CanvasPixels* Pixels() const { return pixels_.get(); }
  // Moves the top-left to (x, y), kept where the view stays within the picture (or at 0 when
  // the picture is smaller than the view); redraws when it moved.
  void ScrollTo(int x, int y);
  void ScrollBy(int dx, int dy) { ScrollTo(Delta.x + dx, Delta.y + dy); }
  // The largest top-left offsets.
  int MaxX() const;
  int MaxY() const;
  // The picture's cell at the view's top-left, in either mode.
  TPoint PictureCell() const;
  // The picture's extent in the view's units (cells of the picture, or of the terminal over
  // its pixels).
  TPoint Extent() const;

  TPoint Delta;

 private:
  void MakeSource();

  std::shared_ptr<const formats::Canvas> canvas_;
  bool pixels_wanted_ = false;
  bool ice_ = false;
  std::shared_ptr<const CanvasPixels> pixels_;
  std::shared_ptr<const PixelSource> source_;
  std::uint16_t mark_ = 0;
};

// What the program's terminal was found to draw (nothing without a program).
const console::GraphicsSupport& TerminalGraphics();

// How view shows its picture, for a footer or the info panel: "cells", or "pixels sixel" and
// the zoom when it is more than 1 ("pixels kitty x2").
std::string ModeName(const CanvasView& view);

}  // namespace browse
