/*
 * Keeps a value within a range and shows it as a thumb between two arrows. GetPos maps the value
 * to a cell and the end of a thumb drag maps a cell back to a value. Mouse, wheel and keys all end
 * in SetValue and so in SetParams, the one place that clamps, redraws and, when the value changed,
 * calls ScrollDraw to tell the owner.
 */
#include "framework/scroll_bar.h"

#include "framework/group.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr std::array<std::uint8_t, 3> kScrollBarPalette = {4, 5, 5};
constexpr std::uint8_t kVChars[5] = {0x1E, 0x1F, 0xB1, 0xFE, 0xB2};
constexpr std::uint8_t kHChars[5] = {0x11, 0x10, 0xB1, 0xFE, 0xB2};

// The WordStar control keys that stand for cursor keys.
std::uint16_t CtrlToArrow(std::uint16_t key) {
  // Only the low byte is compared; a key that matches none is returned whole, so real cursor keys
  // pass through.
  switch (key & 0xFF) {
    case 0x05:
      return kbUp;
    case 0x18:
      return kbDown;
    case 0x13:
      return kbLeft;
    case 0x04:
      return kbRight;
    case 0x12:
      return kbPgUp;
    case 0x03:
      return kbPgDn;
    case 0x01:
      return kbHome;
    case 0x06:
      return kbEnd;
    default:
      return key;
  }
}

}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
  // Orientation is not stored: a width of 1 means vertical, and the other methods repeat this
  // test.
  const bool vertical = Size.x == 1;
  std::copy_n(vertical ? kVChars : kHChars, 5, Chars);
  GrowMode = vertical ? (gfGrowLoX | gfGrowHiX | gfGrowHiY) : (gfGrowLoY | gfGrowHiX | gfGrowHiY);
  EventMask |= evMouseWheel;
}

TPalette TScrollBar::GetPalette() const {
  return kScrollBarPalette;
}

int TScrollBar::GetSize() const {
  // Three cells hold two arrows and a thumb. A shorter bar is still computed as 3, and DrawPos
  // cuts the output to the real size.
  return std::max(3, Size.x == 1 ? Size.y : Size.x);
}

int TScrollBar::GetPos() const {
  // Widened to long long because the difference of two ints, and its product with the length, can
  // overflow an int.
  const long long range = static_cast<long long>(MaxVal) - MinVal;
  if (range <= 0) return 1;
  // Adding half the range rounds to the nearest cell. For 0 to 100 on a bar of 20, value 50 gives
  // (850 + 50) / 100 + 1 = 10, and value 100 gives 18, just before the far arrow.
  return static_cast<int>(
      ((static_cast<long long>(Value) - MinVal) * (GetSize() - 3) + (range >> 1)) / range + 1);
}

void TScrollBar::Draw() {
  DrawPos(GetPos());
}

void TScrollBar::DrawPos(int pos) {
  TDrawBuffer b;
  const int s = GetSize() - 1;
  const auto page = static_cast<std::uint8_t>(GetColor(1));
  const auto arrows = static_cast<std::uint8_t>(GetColor(2));
  b.MoveChar(0, Chars[0], arrows, 1);
  if (MaxVal == MinVal) {
    b.MoveChar(1, Chars[4], page, s - 1);
  } else {
    b.MoveChar(1, Chars[2], page, s - 1);
    b.MoveChar(pos, Chars[3], static_cast<std::uint8_t>(GetColor(3)), 1);
  }
  b.MoveChar(s, Chars[1], arrows, 1);
  if (Size.x == 1) {
    // The cells were laid out in a line; a width of 1 puts one of them on each row.
    WriteBuf(0, 0, 1, std::min(Size.y, s + 1), b);
  } else {
    WriteLine(0, 0, std::min(Size.x, s + 1), 1, b);
  }
}

int TScrollBar::GetPartCode(TPoint mouse, int pos) const {
  if (!GetExtent().Contains(mouse)) return -1;
  const bool vertical = Size.x == 1;
  const int mark = vertical ? mouse.y : mouse.x;
  // With an empty range no thumb is drawn, so its cell counts as page area.
  if (mark == pos && MaxVal != MinVal) return sbIndicator;
  const int s = GetSize() - 1;
  int part;
  if (mark < 1) {
    part = sbLeftArrow;
  } else if (mark < pos) {
    part = sbPageLeft;
  } else if (mark < s) {
    part = sbPageRight;
  } else {
    part = sbRightArrow;
  }
  // Adding 4 leaves the low two bits alone, and ScrollStep depends on them: bit 1 picks page over
  // arrow step, bit 0 picks forward over back.
  return vertical ? part + 4 : part;
}

int TScrollBar::ScrollStep(int part) {
  const int step = (part & 2) ? PgStep : ArStep;
  return (part & 1) ? step : -step;
}

void TScrollBar::ScrollDraw() {
  // The bar passes itself along so that a receiver with two bars can tell which one changed.
  Message(Owner, evBroadcast, cmScrollBarChanged, this);
}

void TScrollBar::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  const bool vertical = Size.x == 1;
  switch (event.What) {
    case evMouseDown: {
      Message(Owner, evBroadcast, cmScrollBarClicked, this);
      TPoint mouse = MakeLocal(event.Mouse.Where);
      int p = GetPos();
      int s = GetSize() - 1;
      const int part = GetPartCode(mouse, p);
      if (part < 0) break;
      if (part != sbIndicator) {
        // Arrows and page areas step at once and again while the button is held.
        do {
          mouse = MakeLocal(event.Mouse.Where);
          // The thumb's position is worked out anew each time, so paging stops once the thumb
          // reaches the pointer.
          if (GetPartCode(mouse, GetPos()) == part) SetValue(Value + ScrollStep(part));
        } while (MouseEvent(event, evMouseAuto));
      } else {
        bool tracking = true;
        do {
          mouse = MakeLocal(event.Mouse.Where);
          TRect near = GetExtent();
          // The pointer may stray one cell off the bar. Farther out the thumb jumps back to the
          // current value, and releasing there leaves the value unchanged.
          near.Grow(1, 1);
          tracking = near.Contains(mouse);
          int i = GetPos();
          if (tracking) i = std::clamp(vertical ? mouse.y : mouse.x, 1, std::max(1, s - 1));
          if (i != p) {
            DrawPos(i);
            p = i;
          }
        } while (MouseEvent(event, evMouseMove));
        if (tracking && s > 2) {
          s -= 2;
          const long long range = static_cast<long long>(MaxVal) - MinVal;
          // The reverse of GetPos, also rounded. On a bar of 20, s is now 17: with a range of 0 to
          // 100, cell 1 gives 8 / 17 = 0 and cell 18 gives 1708 / 17 = 100.
          SetValue(static_cast<int>(((p - 1) * range + (s >> 1)) / s + MinVal));
        }
        DrawView();
      }
      ClearEvent(event);
      break;
    }
    case evMouseWheel:
      if (MaxVal != MinVal && (State & sfVisible)) {
        const int step = 3 * ArStep;
        // Wheel up lowers the value; SetValue stops it at the ends of the range.
        SetValue(Value + ((event.Mouse.Wheel & mwUp) ? -step : step));
        ClearEvent(event);
      }
      break;
    case evKeyDown: {
      // A bar with nothing to scroll leaves the key to the other bar and the views after it.
      if (!(State & sfVisible) || MaxVal == MinVal) break;
      int i;
      const std::uint16_t key = CtrlToArrow(event.KeyDown.KeyCode);
      if (vertical) {
        switch (key) {
          case kbUp:
            i = Value - ArStep;
            break;
          case kbDown:
            i = Value + ArStep;
            break;
          case kbPgUp:
            i = Value - PgStep;
            break;
          case kbPgDn:
            i = Value + PgStep;
            break;
          case kbCtrlPgUp:
          case kbHome:
            i = MinVal;
            break;
          case kbCtrlPgDn:
          case kbEnd:
            i = MaxVal;
            break;
          default:
            // Returns with the event uncleared, so a key this bar does not use stays available to
            // others.
            return;
        }
      } else {
        switch (key) {
          case kbLeft:
            i = Value - ArStep;
            break;
          case kbRight:
            i = Value + ArStep;
            break;
          case kbCtrlLeft:
            i = Value - PgStep;
            break;
          case kbCtrlRight:
            i = Value + PgStep;
            break;
          case kbHome:
            i = MinVal;
            break;
          case kbEnd:
            i = MaxVal;
            break;
          default:
            return;
        }
      }
      SetValue(i);
      ClearEvent(event);
      break;
    }
    default:
      break;
  }
}

void TScrollBar::SetParams(int value, int min, int max, int pg_step, int ar_step) {
  // A max below min is lifted to min, which gives an empty range and keeps the bounds valid for
  // clamp.
  max = std::max(max, min);
  value = std::clamp(value, min, max);
  const int old = Value;
  if (old != value || MinVal != min || MaxVal != max) {
    Value = value;
    MinVal = min;
    MaxVal = max;
    DrawView();
    // Sent after the fields are stored, so receivers read the new value. A change of range alone
    // redraws the bar but is not broadcast.
    if (old != value) ScrollDraw();
  }
  PgStep = pg_step;
  ArStep = ar_step;
}

void TScrollBar::SetValue(int value) {
  SetParams(value, MinVal, MaxVal, PgStep, ArStep);
}
