/*
 * Draws a canvas either as text cells or as an image, scrolled by Delta. Whether source_ is set
 * decides the mode: Draw, Extent and PictureCell all test it, and MakeSource alone builds it, from
 * the canvas, the wanted mode and the terminal's abilities. Delta changes its unit with the mode,
 * so SetPixels converts it. Scrolling goes through ScrollTo, which clamps against Extent and
 * redraws.
 */
#include "browse/canvas_view.h"

#include <algorithm>
#include <span>

#include "browse/pixel_source.h"
#include "formats/character_set.h"
#include "formats/text_colours.h"
#include "framework/program.h"

namespace browse {

void DrawCanvasRow(const formats::Canvas* canvas, int r, int col, int width, TDrawBuffer& buf) {
  if (canvas == nullptr) {
    buf.MoveChar(0, 0x20, 0x07, width);
    return;
  }
  // The row stays empty when r is outside the picture, and MoveRow then has only the fill
  // attribute to draw with. A cell takes two bytes, so at width 80 row 2 starts at byte 320.
  std::span<const std::uint8_t> row;
  if (r >= 0 && r < canvas->height) {
    const std::size_t pairs = static_cast<std::size_t>(canvas->width) * 2;
    row = std::span<const std::uint8_t>(canvas->cells)
              .subspan(static_cast<std::size_t>(r) * pairs, pairs);
  }
  buf.MoveRow(row, col, width, canvas->fill_attr);
  if (row.empty()) return;
  // A picture's own palette and 24-bit colours show as the nearest of the terminal's 16, and the
  // characters of another set (an Amiga font's ISO 8859-1) as code page 437's where it has them.
  const formats::TextColours colours(*canvas);
  const formats::CharacterSet& set = formats::CharacterSetOf(*canvas);
  const int end = std::min(canvas->width, col + width);
  // Only columns inside the picture get colours. With col 70, width 20 and a picture 80 wide, x
  // runs from 70 to 79 and buffer cells 0 to 9 change. A negative col starts at picture column 0,
  // further into the buffer.
  for (int x = std::max(col, 0); x < end; ++x) {
    buf.PutAttribute(x - col, colours.Attr(x, r));
    if (!set.IsCp437()) buf.PutChar(x - col, set.Cp437(canvas->Char(x, r)));
  }
}

const console::GraphicsSupport& TerminalGraphics() {
  static const console::GraphicsSupport none;
  return TProgram::Application != nullptr ? TProgram::Application->Driver().GraphicsCaps() : none;
}

namespace {

// Rounds up, so 641 pixels over 8 make 81 cells. A divisor of 0, from a terminal without a known
// cell size, gives 0 instead of a division fault.
int CeilDiv(int a, int b) {
  return b > 0 ? (a + b - 1) / b : 0;
}

}  // namespace

CanvasView::CanvasView(const TRect& bounds) : TView(bounds) {
  EventMask |= evMouseWheel;
}

// A mark of 0 means no image was ever drawn. The program object may already be gone when the view
// dies, hence the second test.
CanvasView::~CanvasView() {
  if (mark_ != 0 && TProgram::Application != nullptr) TProgram::Application->ClearImage(mark_);
}

void CanvasView::Draw() {
  if (source_ && TProgram::Application != nullptr) {
    // The mark is taken at the first image drawn and kept for the view's life, so later draws and
    // clears name the same image.
    if (mark_ == 0) mark_ = TProgram::Application->NewImageMark();
    const console::GraphicsSupport& g = TerminalGraphics();
    // Delta counts terminal cells here, so it is scaled to pixels: row 3 with cells 16 high starts
    // 48 pixels down.
    DrawImage(0, 0, Size.x, Size.y, mark_, source_, Delta.x * g.cell_width,
              Delta.y * g.cell_height);
    return;
  }
  // An image left from pixel mode has to go before the cells are drawn in its place.
  if (mark_ != 0 && TProgram::Application != nullptr) TProgram::Application->ClearImage(mark_);
  TDrawBuffer buf;
  for (int y = 0; y < Size.y; ++y) {
    DrawCanvasRow(canvas_.get(), Delta.y + y, Delta.x, Size.x, buf);
    WriteLine(0, y, Size.x, 1, buf);
  }
}

void CanvasView::SetState(std::uint16_t state, bool enable) {
  TView::SetState(state, enable);
  // A hidden view shows no image.
  if ((state & sfVisible) && !enable && mark_ != 0 && TProgram::Application != nullptr)
    TProgram::Application->ClearImage(mark_);
}

void CanvasView::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evMouseWheel && ContainsMouse(event)) {
    ScrollBy(0, event.Mouse.Wheel == mwUp ? -kWheelStep : kWheelStep);
    // The wheel event is used up even when the view is already at its edge and nothing moves.
    ClearEvent(event);
  }
}

void CanvasView::MakeSource() {
  // Both are dropped first, so each early return leaves the view in cell mode. They are also set
  // together, which is why code that has tested source_ may dereference pixels_.
  source_.reset();
  pixels_.reset();
  const console::GraphicsSupport& g = TerminalGraphics();
  if (!pixels_wanted_ || !canvas_ || !console::ImagesUsable(g) || canvas_->width <= 0 ||
      canvas_->height <= 0)
    return;
  pixels_ = std::make_shared<const CanvasPixels>(canvas_, ice_, PixelZoom(*canvas_, g));
  source_ = std::make_shared<const PixelSource>(pixels_, g);
}

void CanvasView::SetCanvas(std::shared_ptr<const formats::Canvas> canvas) {
  canvas_ = std::move(canvas);
  ice_ = canvas_ && canvas_->ice;
  MakeSource();
  Delta = {0, 0};
  DrawView();
}

// In pixel mode Delta goes through pixels to picture cells, rounding down: row 10 of cells 16 high
// is pixel 160, which is row 5 of picture cells 32 high.
TPoint CanvasView::PictureCell() const {
  if (!source_) return Delta;
  const console::GraphicsSupport& g = TerminalGraphics();
  return {Delta.x * g.cell_width / pixels_->CellWidth(),
          Delta.y * g.cell_height / pixels_->CellHeight()};
}

TPoint CanvasView::Extent() const {
  if (!canvas_) return {0, 0};
  if (!source_) return {canvas_->width, canvas_->height};
  const console::GraphicsSupport& g = TerminalGraphics();
  return {CeilDiv(source_->Width(), g.cell_width), CeilDiv(source_->Height(), g.cell_height)};
}

void CanvasView::SetPixels(bool on, bool ice) {
  // Equal settings are not enough to stop here: the image shown must also agree with what the
  // terminal can draw now, or the source is built again.
  if (on == pixels_wanted_ && ice == ice_ &&
      (source_ != nullptr) == (on && console::ImagesUsable(TerminalGraphics())))
    return;
  // Must be read before MakeSource, which replaces the pixel sizes this conversion needs.
  const TPoint cell = PictureCell();
  const bool was = source_ != nullptr;
  pixels_wanted_ = on;
  ice_ = ice;
  MakeSource();
  if (source_ && !was) {
    // The same picture cell at the top-left, in the terminal's cells.
    const console::GraphicsSupport& g = TerminalGraphics();
    Delta = {cell.x * pixels_->CellWidth() / g.cell_width,
             cell.y * pixels_->CellHeight() / g.cell_height};
  } else if (!source_ && was) {
    Delta = cell;
  }
  // The extent may have changed with the mode, so Delta is clamped anew. ScrollTo redraws only on
  // a move, so the redraw below is needed for a change of mode or iCE alone.
  ScrollTo(Delta.x, Delta.y);
  DrawView();
}

int CanvasView::MaxX() const {
  return std::max(0, Extent().x - Size.x);
}

int CanvasView::MaxY() const {
  return std::max(0, Extent().y - Size.y);
}

void CanvasView::ScrollTo(int x, int y) {
  // MaxX and MaxY are never negative, which keeps the bounds in the order std::clamp requires.
  const TPoint to{std::clamp(x, 0, MaxX()), std::clamp(y, 0, MaxY())};
  if (to == Delta) return;
  Delta = to;
  DrawView();
}

std::string ModeName(const CanvasView& view) {
  if (!view.PixelsShown()) return "cells";
  std::string name = std::string("pixels ") + console::ProtocolName(TerminalGraphics().protocol);
  if (view.Pixels()->Zoom() > 1) name += " x" + std::to_string(view.Pixels()->Zoom());
  return name;
}

}  // namespace browse
