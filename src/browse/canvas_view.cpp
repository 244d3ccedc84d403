#include "browse/canvas_view.h"

#include <algorithm>

#include "formats/text_colours.h"

namespace browse {

void DrawCanvasRow(const formats::Canvas* canvas, int r, int col, int width, TDrawBuffer& buf) {
  if (canvas == nullptr) {
    buf.MoveChar(0, 0x20, 0x07, width);
    return;
  }
  buf.MoveChar(0, 0x20, canvas->fill_attr, width);
  if (r < 0 || r >= canvas->height || col >= canvas->width) return;
  const int first = std::max(col, 0);
  const int count = std::min(canvas->width - first, width - (first - col));
  const formats::TextColours colours(*canvas);
  for (int i = 0; i < count; ++i) {
    buf[first - col + i] = console::Cell{canvas->Char(first + i, r), colours.Attr(first + i, r)};
  }
}

TCanvasView::TCanvasView(const TRect& bounds) : TView(bounds) {
  EventMask |= evMouseWheel;
}

void TCanvasView::Draw() {
  TDrawBuffer buf;
  for (int y = 0; y < Size.y; ++y) {
    DrawCanvasRow(canvas_.get(), Delta.y + y, Delta.x, Size.x, buf);
    WriteLine(0, y, Size.x, 1, buf);
  }
}

void TCanvasView::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evMouseWheel && ContainsMouse(event)) {
    ScrollBy(0, event.Mouse.Wheel == mwUp ? -kWheelStep : kWheelStep);
    ClearEvent(event);
  }
}

void TCanvasView::SetCanvas(std::shared_ptr<const formats::Canvas> canvas) {
  canvas_ = std::move(canvas);
  Delta = {0, 0};
  DrawView();
}

int TCanvasView::MaxX() const {
  return canvas_ ? std::max(0, canvas_->width - Size.x) : 0;
}

int TCanvasView::MaxY() const {
  return canvas_ ? std::max(0, canvas_->height - Size.y) : 0;
}

void TCanvasView::ScrollTo(int x, int y) {
  const TPoint to{std::clamp(x, 0, MaxX()), std::clamp(y, 0, MaxY())};
  if (to == Delta) return;
  Delta = to;
  DrawView();
}

}  // namespace browse
