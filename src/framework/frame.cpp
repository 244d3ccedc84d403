/*
 * Draws a window's border from top to bottom and turns mouse presses on it into commands or drags.
 * Draw and HandleEvent both find the window by casting Owner and both work out the icon columns
 * from the width, so a change to one must be matched in the other. Closing and zooming are queued
 * as commands that name the window, while moving and resizing run at once through DragView. With
 * an owner that is not a TWindow, only a bare border is drawn and mouse presses are left alone.
 */
#include "framework/frame.h"

#include <algorithm>
#include <array>

#include "framework/window.h"

namespace {

// Corner and line glyphs: top-left, horizontal, top-right, vertical, bottom-left, bottom-right.
constexpr std::array<std::uint8_t, 6> kDouble = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
constexpr std::array<std::uint8_t, 6> kSingle = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr std::array<std::uint8_t, 5> kFramePalette = {1, 1, 2, 2, 3};

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask |= evBroadcast;
}

TPalette TFrame::GetPalette() const {
  return kFramePalette;
}

void TFrame::Draw() {
  std::uint16_t c_frame, c_title;
  const std::array<std::uint8_t, 6>* glyphs = &kSingle;
  const bool dragging = (State & sfDragging) != 0;
  // Dragging wins over active: the border turns to single lines and the icons go until the drag
  // ends.
  const bool active = (State & sfActive) && !dragging;
  if (dragging) {
    c_frame = GetColor(0x0505);
    c_title = GetColor(0x0005);
  } else if (!(State & sfActive)) {
    c_frame = GetColor(0x0101);
    c_title = GetColor(0x0002);
  } else {
    c_frame = GetColor(0x0503);
    c_title = GetColor(0x0004);
    glyphs = &kDouble;
  }
  const auto& g = *glyphs;
  const auto frame_attr = static_cast<std::uint8_t>(c_frame);
  const auto title_attr = static_cast<std::uint8_t>(c_title);
  const int w = Size.x;
  const int h = Size.y;
  auto* window = dynamic_cast<TWindow*>(Owner);

  TDrawBuffer b;
  b.MoveChar(0, g[0], frame_attr, 1);
  b.MoveChar(1, g[1], frame_attr, w - 2);
  b.MoveChar(w - 1, g[2], frame_attr, 1);
  if (window) {
    if (window->Number > 0 && window->Number < 10) {
      // At width 30 the digit goes to column 27, or to 23 with a zoom icon, which takes columns 25
      // to 27.
      const int at = w - ((window->Flags & wfZoom) ? 7 : 3);
      if (at >= 0) b.PutChar(at, static_cast<std::uint8_t>('0' + window->Number));
    }
    const ByteString& title = window->GetTitle();
    // At width 30 a title of 40 bytes is cut to 20, placed at column 5 with blanks at 4 and 25. At
    // width 10 or less there is no title.
    const int l = std::min(static_cast<int>(title.size()), w - 10);
    if (l > 0) {
      const int at = (w - l) / 2;
      b.MoveChar(at - 1, ' ', title_attr, 1);
      // MoveBuf copies the bytes as they are, so a ~ in a window title shows as a character.
      b.MoveBuf(at, title.data(), title_attr, l);
      b.MoveChar(at + l, ' ', title_attr, 1);
    }
    if (active) {
      if (window->Flags & wfClose) b.MoveCStr(2, "[~\xFE~]", c_frame);
      if (window->Flags & wfZoom) {
        TPoint min, max;
        window->SizeLimits(min, max);
        b.MoveCStr(w - 5, window->Size == max ? "[~\x12~]" : "[~\x18~]", c_frame);
      }
    }
  }
  WriteLine(0, 0, w, 1, b);

  b.MoveChar(0, g[3], frame_attr, 1);
  b.MoveChar(1, ' ', frame_attr, w - 2);
  b.MoveChar(w - 1, g[3], frame_attr, 1);
  WriteLine(0, 1, w, h - 2, b);

  b.MoveChar(0, g[4], frame_attr, 1);
  b.MoveChar(1, g[1], frame_attr, w - 2);
  b.MoveChar(w - 1, g[5], frame_attr, 1);
  if (active && window && (window->Flags & wfGrow)) b.MoveCStr(w - 2, "~\xC4\xD9~", c_frame);
  WriteLine(0, h - 1, w, 1, b);
}

void TFrame::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  auto* window = dynamic_cast<TWindow*>(Owner);
  if (event.What != evMouseDown || !window) return;
  TPoint mouse = MakeLocal(event.Mouse.Where);
  const int w = Size.x;
  const bool active = (State & sfActive) != 0;
  // An icon acts when the button is released on it.
  auto track_icon = [&](int from, int to) {
    // MouseEvent refills event, so the position read after the loop is the one that ended the
    // tracking.
    do {
      mouse = MakeLocal(event.Mouse.Where);
    } while (MouseEvent(event, evMouseMove));
    mouse = MakeLocal(event.Mouse.Where);
    return mouse.y == 0 && mouse.x >= from && mouse.x <= to;
  };
  auto command = [&](std::uint16_t cmd) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmd;
    e.Message.InfoPtr = window;
    PutEvent(e);
  };
  TPoint min, max;
  window->SizeLimits(min, max);
  // The drag is limited to the owner's area, or to the window's present bounds when it has no
  // owner.
  const TRect limits = window->Owner ? window->Owner->GetExtent() : window->GetBounds();
  if (mouse.y == 0) {
    // Columns 2 to 4 are the three cells of the close icon. The icons are tested before the double
    // click and the move, which take the rest of the top row; on an inactive window the icon cells
    // belong to that rest too.
    if (active && (window->Flags & wfClose) && mouse.x >= 2 && mouse.x <= 4) {
      if (track_icon(2, 4)) command(cmClose);
    } else if (active && (window->Flags & wfZoom) && mouse.x >= w - 5 && mouse.x <= w - 3) {
      if (track_icon(w - 5, w - 3)) command(cmZoom);
    } else if ((window->Flags & wfZoom) && (event.Mouse.EventFlags & meDoubleClick)) {
      command(cmZoom);
    } else if (window->Flags & wfMove) {
      window->DragView(event, window->DragMode | dmDragMove, limits, min, max);
    }
  } else if (active && (window->Flags & wfGrow) && mouse.y == Size.y - 1 && mouse.x >= w - 2) {
    window->DragView(event, window->DragMode | dmDragGrow, limits, min, max);
  }
  ClearEvent(event);
}

void TFrame::SetState(std::uint16_t state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfActive | sfDragging)) DrawView();
}
