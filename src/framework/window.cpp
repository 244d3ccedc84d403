/*
 * Builds a framed group that commands can move, size, zoom and close. HandleEvent runs the group's
 * handling first and acts on what is left uncleared, as far as Flags allow. SetState switches the
 * window commands in the shared command set along with the selection. Zoom keeps the earlier
 * bounds in ZoomRect for the way back.
 */
#include "framework/window.h"

TWindow::TWindow(const TRect& bounds, const ByteString& title, int number)
    : TGroup(bounds), Number(number), Title(title) {
  Title.resize_down(80);
  State |= sfShadow;
  Options |= ofSelectable | ofTopSelect;
  GrowMode = gfGrowAll | gfGrowRel;
  // During construction this call runs TWindow's own InitFrame, even when a derived class has
  // another.
  Frame = InitFrame(GetExtent());
  Insert(Frame);
}

TFrame* TWindow::InitFrame(const TRect& bounds) {
  return new TFrame(bounds);
}

TPalette TWindow::GetPalette() const {
  return WindowPalette(Palette);
}

void TWindow::SizeLimits(TPoint& min, TPoint& max) {
  TView::SizeLimits(min, max);
  min = MinWinSize;
}

void TWindow::Close() {
  // Valid can refuse. Otherwise the window deletes itself, so it must come from new and callers
  // must not touch it afterwards.
  if (Valid(cmClose)) delete this;
}

void TWindow::Zoom() {
  TPoint min, max;
  SizeLimits(min, max);
  // Size alone decides the direction: a window at its largest size goes back to ZoomRect.
  if (Size != max) {
    ZoomRect = GetBounds();
    Locate(TRect(TPoint{0, 0}, max));
  } else if (ZoomRect != GetBounds()) {
    // The bounds the window had before: valid even where they pass the limits (a window laid
    // over the screen's edges gets them back whole).
    if (Owner) Owner->Lock();
    ChangeBounds(ZoomRect);
    if (Owner) Owner->Unlock();
  }
}

TScrollBar* TWindow::StandardScrollBar(std::uint16_t options) {
  const TRect r = GetExtent();
  TRect bounds = (options & sbVertical) ? TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1)
                                        : TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  auto* bar = new TScrollBar(bounds);
  Insert(bar);
  if (options & sbHandleKeyboard) bar->Options |= ofPostProcess;
  return bar;
}

void TWindow::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What == evCommand) {
    // A null InfoPtr addresses whichever window gets the command; a pointer names one window.
    const bool mine = !event.Message.InfoPtr || event.Message.InfoPtr == this;
    switch (event.Message.Command) {
      case cmResize:
        if ((Flags & (wfMove | wfGrow)) && Owner) {
          TPoint min, max;
          SizeLimits(min, max);
          const TRect limits = Owner->GetExtent();
          // The event is a command, not a mouse press, so DragView takes its keyboard loop. The
          // Flags bits serve directly as dmDragMove and dmDragGrow and must match them.
          DragView(event, DragMode | (Flags & (wfMove | wfGrow)), limits, min, max);
          ClearEvent(event);
        }
        break;
      case cmClose:
        if ((Flags & wfClose) && mine) {
          ClearEvent(event);
          // A modal window is not deleted here; it posts cmCancel instead.
          if (State & sfModal) {
            TEvent e;
            e.What = evCommand;
            e.Message.Command = cmCancel;
            PutEvent(e);
          } else {
            Close();  // may delete this window: nothing after it
          }
        }
        break;
      case cmZoom:
        if ((Flags & wfZoom) && mine) {
          Zoom();
          ClearEvent(event);
        }
        break;
      default:
        break;
    }
  } else if (event.What == evKeyDown) {
    if (event.KeyDown.KeyCode == kbTab) {
      SelectNext(false);
      ClearEvent(event);
    } else if (event.KeyDown.KeyCode == kbShiftTab) {
      SelectNext(true);
      ClearEvent(event);
    }
  } else if (event.What == evBroadcast && event.Message.Command == cmSelectWindowNum &&
             event.Message.InfoInt == Number && (Options & ofSelectable)) {
    Select();
    ClearEvent(event);
  }
}

void TWindow::SetState(std::uint16_t state, bool enable) {
  TGroup::SetState(state, enable);
  if (state & sfSelected) {
    // This nested call does not carry sfSelected, so it does not enter this block again.
    SetState(sfActive, enable);
    TCommandSet commands;
    // The changes are made on a copy and stored once, so SetCommands compares the complete result
    // with the current set.
    GetCommands(commands);
    auto set = [&commands, enable](std::uint16_t cmd) {
      if (enable) {
        commands.Enable(cmd);
      } else {
        commands.Disable(cmd);
      }
    };
    set(cmNext);
    set(cmPrev);
    if (Flags & (wfGrow | wfMove)) set(cmResize);
    if (Flags & wfClose) set(cmClose);
    if (Flags & wfZoom) set(cmZoom);
    SetCommands(commands);
  }
}
