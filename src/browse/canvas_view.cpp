#include "browse/canvas_view.h"

#include <algorithm>
#include <span>

#include "formats/text_colours.h"

namespace browse {

void DrawCanvasRow(const formats::Canvas* canvas, int r, int col, int width, TDrawBuffer& buf) {
  if (canvas == nullptr) {
    buf.MoveChar(0, 0x20, 0x07, width);
    return;
  }
  std::span<const std::uint8_t> row;
  if (r >= 0 && r < canvas->height) {
    const std::size_t pairs = static_cast<std::size_t>(canvas->width) * 2;
    row = std::span<const std::uint8_t>(canvas->cells)
              .subspan(static_cast<std::size_t>(r) * pairs, pairs);
  }
  buf.MoveRow(row, col, width, canvas->fill_attr);
  if (row.empty()) return;
  // A picture's own palette and 24-bit colours show as the nearest of the terminal's 16.
  const formats::TextColours colours(*canvas);
  const int end = std::min(canvas->width, col + width);
  for (int x = std::max(col, 0); x < end; ++x) buf.PutAttribute(x - col, colours.Attr(x, r));
}

CanvasView::CanvasView(const TRect& bounds) : TView(bounds) {
  EventMask |= evMouseWheel;
}

void CanvasView::Draw() {
  TDrawBuffer buf;
  for (int y = 0; y < Size.y; ++y) {
    DrawCanvasRow(canvas_.get(), Delta.y + y, Delta.x, Size.x, buf);
    WriteLine(0, y, Size.x, 1, buf);
  }
}

void CanvasView::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evMouseWheel && ContainsMouse(event)) {
    ScrollBy(0, event.Mouse.Wheel == mwUp ? -kWheelStep : kWheelStep);
    ClearEvent(event);
  }
}

void CanvasView::SetCanvas(std::shared_ptr<const formats::Canvas> canvas) {
  canvas_ = std::move(canvas);
  Delta = {0, 0};
  DrawView();
}

int CanvasView::MaxX() const {
  return canvas_ ? std::max(0, canvas_->width - Size.x) : 0;
}

int CanvasView::MaxY() const {
  return canvas_ ? std::max(0, canvas_->height - Size.y) : 0;
}

void CanvasView::ScrollTo(int x, int y) {
  const TPoint to{std::clamp(x, 0, MaxX()), std::clamp(y, 0, MaxY())};
  if (to == Delta) return;
  Delta = to;
  DrawView();
}

}  // namespace browse
