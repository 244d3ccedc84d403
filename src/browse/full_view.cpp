/*
 * Puts a scrolling picture on the upper rows and a one-row status line beneath it. ModeKey scrolls
 * the picture, switches its mode or asks for a neighbouring piece, then repaints the status line
 * through Changed. Show swaps canvas and title in place, so the same view serves piece after
 * piece. The status line keeps no copy of any of this: it reads title, mode and position from the
 * view while drawing, so a change appears with its next repaint.
 */
#include "browse/full_view.h"

#include <string>

#include "browse/list_view.h"
#include "framework/draw_buffer.h"

namespace browse {

// The bottom row: the entry's name, where the view stands in the picture, the iCE mode, the keys.
class FullView::Footer : public TView {
 public:
  Footer(const TRect& bounds, const FullView& owner) : TView(bounds), owner_(owner) {}

  void Draw() override {
    const CanvasView& p = *owner_.picture_;
    const formats::Canvas* c = p.Canvas();
    const int w = c ? c->width : 0, h = c ? c->height : 0;
    const TPoint extent = p.Extent(), cell = p.PictureCell();
    std::string text = " " + owner_.title_ + "  " + std::to_string(w) + "x" + std::to_string(h);
    // A row number appears as soon as the picture overflows in either direction, a column only
    // when it is too wide. Offsets count from 0, so 1 is added for display.
    if (extent.y > p.Size.y || extent.x > p.Size.x) {
      text += "  row " + std::to_string(cell.y + 1);
      if (extent.x > p.Size.x) text += " col " + std::to_string(cell.x + 1);
    }
    text += owner_.Ice() ? "  iCE" : "  blink";
    text += "  " + ModeName(p);
    DrawFooter(*this, text, "~n~/~p~ Next/Prev  ~i~ iCE  ~m~ Mode  ~F1~ Help  ~Esc~ Back ");
  }

 private:
  const FullView& owner_;
};

FullView::FullView(const TRect& bounds, std::shared_ptr<const formats::Canvas> canvas,
                   std::string title, std::function<void(bool)> set_ice,
                   std::function<void(int)> step_piece, bool pixels,
                   std::function<void(bool)> set_pixels)
    : ScreenGroup(bounds, canvas && canvas->ice, std::move(set_ice)),
      title_(std::move(title)),
      step_piece_(std::move(step_piece)),
      pixels_(pixels),
      set_pixels_(std::move(set_pixels)) {
  Options |= ofSelectable;
  EventMask |= evMouseWheel;
  TRect r = GetExtent();
  // The last row goes to the footer: a height of 25 gives the picture rows 0 to 23 and the footer
  // row 24. The max keeps the rectangle from turning inside out when the height is 0.
  r.b.y = std::max(r.a.y, r.b.y - 1);
  picture_ = new CanvasView(r);
  picture_->SetPixels(pixels_, Ice());
  picture_->SetCanvas(std::move(canvas));
  Insert(picture_);
  footer_ = new Footer(TRect(0, r.b.y, Size.x, Size.y), *this);
  Insert(footer_);
}

// Repeats the constructor's split for the new size. The scroll call passes the present offset, so
// it asks for no move of its own.
void FullView::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  TRect r = GetExtent();
  r.b.y = std::max(r.a.y, r.b.y - 1);
  picture_->SetBounds(r);
  footer_->SetBounds(TRect(0, r.b.y, Size.x, Size.y));
  picture_->ScrollTo(picture_->Delta.x, picture_->Delta.y);
  DrawView();
}

void FullView::Show(std::shared_ptr<const formats::Canvas> canvas, std::string title) {
  title_ = std::move(title);
  // The flag must be read before the move below, which leaves canvas null. A null canvas counts as
  // iCE off.
  const bool ice = canvas && canvas->ice;
  picture_->SetCanvas(std::move(canvas));
  ChooseIce(ice);
}

void FullView::IceChosen(bool on) {
  picture_->SetPixels(pixels_, on);
}

void FullView::Changed() {
  footer_->DrawView();
}

bool FullView::ModeKey(std::uint16_t key_code) {
  CanvasView& p = *picture_;
  // A page is one row short of the view, so one row stays visible as context: 24 rows page by 23.
  // The lower bound of 1 keeps the keys working in a view of one row.
  const int page = std::max(1, p.Size.y - 1);
  const int half = std::max(1, p.Size.y / 2);
  const int side = std::max(1, p.Size.x / 2);
  switch (key_code) {
    case kbUp:
      p.ScrollBy(0, -1);
      break;
    case kbDown:
    case kbEnter:
      p.ScrollBy(0, 1);
      break;
    case kbLeft:
      p.ScrollBy(-1, 0);
      break;
    case kbRight:
      p.ScrollBy(1, 0);
      break;
    case kbCtrlLeft:
      p.ScrollBy(-side, 0);
      break;
    case kbCtrlRight:
      p.ScrollBy(side, 0);
      break;
    case kbPgUp:
      p.ScrollBy(0, -page);
      break;
    case kbPgDn:
      p.ScrollBy(0, page);
      break;
    case kbHome:
      p.ScrollTo(0, 0);
      break;
    case kbEnd:
      // End returns to column 0, while G further down keeps the current column.
      p.ScrollTo(0, p.MaxY());
      break;
    default:
      // Codes without a named key are judged by their low byte, which holds the character.
      switch (key_code & 0xFF) {
        case 'k':
          p.ScrollBy(0, -1);
          break;
        case 'j':
          p.ScrollBy(0, 1);
          break;
        case 'h':
          p.ScrollBy(-1, 0);
          break;
        case 'l':
          p.ScrollBy(1, 0);
          break;
        case ' ':
          p.ScrollBy(0, page);
          break;
        case 'b':
          p.ScrollBy(0, -page);
          break;
        case 'g':
          p.ScrollTo(0, 0);
          break;
        case 'G':
          p.ScrollTo(p.Delta.x, p.MaxY());
          break;
        case 'd':
          p.ScrollBy(0, half);
          break;
        case 'u':
          p.ScrollBy(0, -half);
          break;
        case 0x06:  // Ctrl-F
          p.ScrollBy(0, page);
          break;
        case 0x02:  // Ctrl-B
          p.ScrollBy(0, -page);
          break;
        case 'm':
        case 'M':
          pixels_ = !pixels_;
          picture_->SetPixels(pixels_, Ice());
          if (set_pixels_) set_pixels_(pixels_);
          break;
        case 'n':
        case 'p':
          // Without a callback the key still counts as handled.
          if (step_piece_) step_piece_((key_code & 0xFF) == 'n' ? 1 : -1);
          break;
        default:
          return false;
      }
  }
  Changed();
  return true;
}

void FullView::HandleEvent(TEvent& event) {
  // The base class goes first and may consume the event; the wheel is looked at only if it is
  // still there afterwards.
  ScreenGroup::HandleEvent(event);
  if (event.What == evMouseWheel) {
    // Over the footer too: the whole screen is the picture's.
    picture_->ScrollBy(
        0, event.Mouse.Wheel == mwUp ? -CanvasView::kWheelStep : CanvasView::kWheelStep);
    ClearEvent(event);
  }
  // ClearEvent leaves evNothing behind, so a handled event, the wheel included, ends in a footer
  // repaint.
  if (event.What == evNothing) Changed();
}

}  // namespace browse
