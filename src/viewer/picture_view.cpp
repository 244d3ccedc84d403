#include "viewer/picture_view.h"

#include <algorithm>
#include <span>

namespace {

// The cursor key that a pager's key (its character) stands for in the picture, or 0.
std::uint16_t PagerKey(std::uint8_t char_code) {
  switch (char_code) {
    case ' ':
      return kbPgDn;
    case 'b':
      return kbPgUp;
    case 'j':
      return kbDown;
    case 'k':
      return kbUp;
    // Only the vertical bar knows these, so they never scroll sideways as Home and End can.
    case 'g':
      return kbCtrlPgUp;
    case 'G':
      return kbCtrlPgDn;
    default:
      return 0;
  }
}

}  // namespace

void DrawPictureRow(const TPicture& picture, int r, int col, int width, TDrawBuffer& buf) {
  // As wide as the view, however wide the terminal: cells past the picture's columns are blanks.
  const TLineCollection& lines = picture.Lines();
  std::span<const std::uint8_t> row;
  if (r >= 0 && r < lines.Count()) row = lines.At(static_cast<profile::Int>(r)).bytes();
  buf.MoveRow(row, col, width, picture.FillAttr);
}

TPictureView::TPictureView(const TRect& bounds, TScrollBar* h_bar, TScrollBar* v_bar,
                           TParserState& parser)
    : TScroller(bounds, h_bar, v_bar), Picture(parser) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  // The picture starts cleared, the cursor at its top-left, attributes 7, margins 80 x 25.
}

TPictureView::~TPictureView() = default;

void TPictureView::Draw() {
  TDrawBuffer buf;
  for (int i = 0; i < Size.y; ++i) {
    DrawPictureRow(Picture, Delta.y + i, Delta.x, Size.x, buf);
    WriteLine(0, i, Size.x, 1, buf);
  }
}

void TPictureView::HandleEvent(TEvent& event) {
  if (event.What == evKeyDown && !(event.KeyDown.ControlKeyState & (kbCtrlShift | kbAltShift))) {
    // Rewritten in place, the key goes on to the window's bars, which scroll on cursor keys.
    if (const std::uint16_t key = PagerKey(event.KeyDown.CharCode)) {
      event.KeyDown.KeyCode = key;
      event.KeyDown.CharCode = 0;
    }
  }
  TScroller::HandleEvent(event);
}

void TPictureView::SetState(std::uint16_t state, bool enable) {
  TScroller::SetState(state, enable);
  if (enable && (state & sfExposed)) SetLimit(0, Limit.y);
}
