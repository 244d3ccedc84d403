#include "framework/button.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "framework/group.h"

namespace {

constexpr std::array<std::uint8_t, 8> kButtonPalette = {10, 11, 12, 13, 14, 14, 14, 15};

// The letter between the first pair of ~ marks, upper case; 0 without one.
std::uint8_t HotKey(const ByteString& title) {
  // In ~O~K the first mark is at 0, so the result is 'O' (79). A title whose first mark is its
  // last character has no letter.
  const auto text = title.view();
  const auto at = text.find('~');
  if (at == std::string_view::npos || at + 1 >= text.size()) return 0;
  return static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(text[at + 1])));
}

}  // namespace

TButton::TButton(const TRect& bounds, const ByteString& title, std::uint16_t command,
                 std::uint8_t flags)
    : TView(bounds), Title(title), Command(command), Flags(flags), AmDefault(flags & bfDefault) {
  // Without the two process options TGroup::HandleEvent would offer keys only while the button is
  // Current, and its shortcut would not work from other views.
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
  if (!CommandEnabled(command)) State |= sfDisabled;
}

TPalette TButton::GetPalette() const {
  return kButtonPalette;
}

void TButton::Draw() {
  DrawState(false);
}

void TButton::DrawState(bool down) {
  std::uint16_t colour;
  if (State & sfDisabled) {
    colour = GetColor(0x0404);
  } else {
    colour = GetColor(0x0501);
    if (State & sfActive) {
      if (State & sfSelected) {
        colour = GetColor(0x0703);
      } else if (AmDefault) {
        colour = GetColor(0x0602);
      }
    }
  }
  const auto face = static_cast<std::uint8_t>(colour);
  const auto shadow = static_cast<std::uint8_t>(GetColor(8));
  const int s = Size.x - 1;
  const int title_row = Size.y / 2 - 1;
  TDrawBuffer b;
  for (int y = 0; y <= Size.y - 2; ++y) {
    b.MoveChar(0, ' ', face, Size.x);
    b.PutAttribute(0, shadow);
    std::uint8_t edge;
    int indent;
    if (down) {
      b.PutAttribute(1, shadow);
      edge = ' ';
      indent = 2;
    } else {
      b.PutAttribute(s, shadow);
      edge = y == 0 ? 0xDC : 0xDB;
      indent = 1;
    }
    if (y == title_row && !Title.empty()) {
      const int l = (Flags & bfLeftJust) ? 1 : std::max(1, (s - CStrLen(Title.view()) - 1) / 2);
      b.MoveCStr(indent + l, Title.view(), colour);
    }
    b.PutChar(s, edge);
    WriteLine(0, y, Size.x, 1, b);
  }
  b.MoveChar(0, ' ', shadow, 2);
  b.MoveChar(2, down ? ' ' : 0xDF, shadow, s - 1);
  WriteLine(0, Size.y - 1, Size.x, 1, b);
}

void TButton::HandleEvent(TEvent& event) {
  TRect click = GetExtent();
  click.a.x++;
  click.b.x--;
  click.b.y--;
  if (event.What == evMouseDown && !click.Contains(MakeLocal(event.Mouse.Where))) {
    ClearEvent(event);
  }
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown:
      if (!(State & sfDisabled)) {
        click.b.x++;
        bool down = false;
        do {
          const bool inside = click.Contains(MakeLocal(event.Mouse.Where));
          if (down != inside) {
            down = inside;
            DrawState(down);
          }
        } while (MouseEvent(event, evMouseMove));
        if (down) {
          DrawState(false);
          Press();
        }
      }
      ClearEvent(event);
      break;
    case evKeyDown: {
      const std::uint8_t c = HotKey(Title);
      const bool hot =
          c != 0 && console::AltKeyCode(c) != 0 && event.KeyDown.KeyCode == console::AltKeyCode(c);
      const bool letter = c != 0 && Owner && Owner->Phase == TPhase::phPostProcess &&
                          std::toupper(event.KeyDown.CharCode) == c;
      const bool space = (State & sfFocused) && event.KeyDown.CharCode == ' ';
      if ((hot || letter || space) && !(State & sfDisabled)) {
        Press();
        ClearEvent(event);
      }
      break;
    }
    case evBroadcast:
      switch (event.Message.Command) {
        case cmDefault:
          if (AmDefault && !(State & sfDisabled)) {
            Press();
            ClearEvent(event);
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          if (Flags & bfDefault) {
            AmDefault = event.Message.Command == cmReleaseDefault;
            DrawView();
          }
          break;
        case cmCommandSetChanged:
          if (((State & sfDisabled) != 0) == CommandEnabled(Command)) {
            SetState(sfDisabled, !CommandEnabled(Command));
            DrawView();
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void TButton::SetState(std::uint16_t state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfSelected | sfActive)) DrawView();
  if (state & sfFocused) MakeDefault(enable);
}

void TButton::MakeDefault(bool enable) {
  // A bfDefault button changes AmDefault only through the broadcasts, so focusing it sends none.
  if (Flags & bfDefault) return;
  Message(Owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  AmDefault = enable;
  DrawView();
}

void TButton::Press() {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = Command;
  e.Message.InfoPtr = this;
  PutEvent(e);
}
