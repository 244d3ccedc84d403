/*
 * Follows up to two scroll bars, either of which may be null. The bars hold the position: ScrollTo
 * and SetLimit change them, their broadcast comes back through HandleEvent, and ScrollDraw copies
 * their values into Delta. DrawLock defers only the drawing, so moving both bars costs one redraw,
 * made by CheckDraw.
 */
#include "framework/scroller.h"

#include <array>

#include "framework/group.h"

namespace {
constexpr std::array<std::uint8_t, 2> kScrollerPalette = {6, 7};
}  // namespace

TScroller::TScroller(const TRect& bounds, TScrollBar* h_scroll_bar, TScrollBar* v_scroll_bar)
    : TView(bounds), HScrollBar(h_scroll_bar), VScrollBar(v_scroll_bar) {
  Options |= ofSelectable;
  EventMask |= evBroadcast | evMouseWheel;
}

TPalette TScroller::GetPalette() const {
  return kScrollerPalette;
}

void TScroller::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  // The last test matters when a bar is missing: a null InfoPtr would otherwise match the null
  // member.
  if (event.What == evBroadcast && event.Message.Command == cmScrollBarChanged &&
      (event.Message.InfoPtr == HScrollBar || event.Message.InfoPtr == VScrollBar) &&
      event.Message.InfoPtr) {
    ScrollDraw();
  } else if (event.What == evMouseWheel) {
    // The wheel over the view scrolls it, as it would over its bar.
    TScrollBar* bar =
        VScrollBar && VScrollBar->MaxVal != VScrollBar->MinVal ? VScrollBar : HScrollBar;
    if (bar) bar->HandleEvent(event);
  }
}

void TScroller::ScrollDraw() {
  const TPoint d{HScrollBar ? HScrollBar->Value : 0, VScrollBar ? VScrollBar->Value : 0};
  if (d == Delta) return;
  // The cursor stays on the same content: Delta.y going from 10 to 13 moves it from row 5 to row
  // 2.
  SetCursor(Cursor.x + Delta.x - d.x, Cursor.y + Delta.y - d.y);
  // The row hint holds only for a purely vertical move.
  if (d.x == Delta.x) {
    TGroup* top = Owner;
    while (top && top->Owner) top = top->Owner;
    if (top) top->ScreenRowsMoved(d.y - Delta.y);
  }
  Delta = d;
  if (DrawLock != 0) {
    DrawFlag = true;
  } else {
    DrawView();
  }
}

void TScroller::CheckDraw() {
  if (DrawLock == 0 && DrawFlag) {
    DrawFlag = false;
    DrawView();
  }
}

void TScroller::ScrollTo(int x, int y) {
  ++DrawLock;
  if (HScrollBar) HScrollBar->SetValue(x);
  if (VScrollBar) VScrollBar->SetValue(y);
  --DrawLock;
  CheckDraw();
}

void TScroller::SetLimit(int x, int y) {
  Limit = {x, y};
  ++DrawLock;
  if (HScrollBar) {
    // A whole smaller than the view gives a negative max, which SetParams lifts to 0. Limit 100
    // and width 25 give 0 to 75 with page step 24.
    HScrollBar->SetParams(HScrollBar->Value, 0, x - Size.x, Size.x - 1, HScrollBar->ArStep);
  }
  if (VScrollBar) {
    VScrollBar->SetParams(VScrollBar->Value, 0, y - Size.y, Size.y - 1, VScrollBar->ArStep);
  }
  --DrawLock;
  CheckDraw();
}

void TScroller::ShowSBar(TScrollBar* bar) {
  if (!bar) return;
  if (GetState(sfActive | sfSelected)) {
    bar->Show();
  } else {
    bar->Hide();
  }
}

void TScroller::SetState(std::uint16_t state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfActive | sfSelected)) {
    ShowSBar(HScrollBar);
    ShowSBar(VScrollBar);
  }
}

void TScroller::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  // The extra lock keeps SetLimit from drawing; the view is drawn below in any case, so the
  // pending flag is dropped.
  ++DrawLock;
  SetLimit(Limit.x, Limit.y);
  --DrawLock;
  DrawFlag = false;
  DrawView();
}
