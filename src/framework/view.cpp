/*
 * Gives views their drawing, bounds, selection and event plumbing. A write starts as a span of
 * columns in the view, climbs through ClipUp, which trims it against each owner and the siblings
 * in front, and ends in the top group's screen buffer, followed by ScreenChanged. Requests such as
 * GetEvent, PutEvent and colour mapping climb the same Owner chain. Bounds are relative to the
 * owner, and a locked or hidden ancestor stops drawing below it. The current command set and top
 * view are static, shared by all views.
 */
#include "framework/view.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "framework/group.h"
#include "framework/program.h"

namespace {

// A run of screen columns [a, b) on one row; shadowed cells get the shadow attribute.
struct Span {
  int a, b;
  bool shadow;
};
using Spans = std::vector<Span>;

// The list being built by a clip step. Drawing runs on one thread and a step never nests, so one
// list serves every step and keeps its capacity: drawing allocates nothing once warm.
Spans& StepOutput() {
  static Spans out;
  out.clear();
  return out;
}

// The spans of the row being drawn, emptied and reused likewise.
Spans& RowSpans(Span first) {
  static Spans spans;
  spans.clear();
  spans.push_back(first);
  return spans;
}

void ClipSpans(Spans& spans, int lo, int hi) {
  Spans& out = StepOutput();
  for (Span s : spans) {
    s.a = std::max(s.a, lo);
    s.b = std::min(s.b, hi);
    if (s.a < s.b) out.push_back(s);
  }
  spans.swap(out);
}

// Cuts [lo, hi) out, which can split a span in two: {0, 20} without 5..8 leaves {0, 5} and {8,
// 20}.
void SubtractSpans(Spans& spans, int lo, int hi) {
  Spans& out = StepOutput();
  for (const Span& s : spans) {
    if (hi <= s.a || lo >= s.b) {
      out.push_back(s);
      continue;
    }
    if (s.a < lo) out.push_back({s.a, lo, s.shadow});
    if (hi < s.b) out.push_back({hi, s.b, s.shadow});
  }
  spans.swap(out);
}

void ShadeSpans(Spans& spans, int lo, int hi) {
  // Rows without a shadow arrive as an empty range, which could otherwise split a span around an
  // empty piece.
  if (lo >= hi) return;
  Spans& out = StepOutput();
  for (const Span& s : spans) {
    if (hi <= s.a || lo >= s.b) {
      out.push_back(s);
      continue;
    }
    if (s.a < lo) out.push_back({s.a, lo, s.shadow});
    // Splits like SubtractSpans but keeps the middle, now marked as shadowed.
    out.push_back({std::max(s.a, lo), std::min(s.b, hi), true});
    if (hi < s.b) out.push_back({hi, s.b, s.shadow});
  }
  spans.swap(out);
}

// The columns a view's shadow covers on row y (owner coordinates), or an empty range.
std::pair<int, int> ShadowColumns(const TRect& r, int y) {
  const TPoint d = TView::ShadowSize;
  // With a shadow of {2, 1}, a view on columns 10..30 and rows 5..10 (ends excluded) casts none on
  // row 5, columns 30..32 on rows 6 to 9, and 12..32 on row 10.
  if (y < r.a.y + d.y || y >= r.b.y + d.y) return {0, 0};
  int lo = r.a.x + d.x;
  if (y < r.b.y) lo = std::max(lo, r.b.x);
  return {lo, r.b.x + d.x};
}

}  // namespace

TView* TView::TheTopView = nullptr;
TCommandSet TView::CurCommandSet = InitialCommands();
bool TView::CommandSetChanged = false;
bool TView::ShowShadows = true;
std::uint8_t TView::ShadowAttr = 0x08;
TPoint TView::ShadowSize{2, 1};

TView::TView(const TRect& bounds) {
  SetBounds(bounds);
}

TView::~TView() {
  // Leaves the owner's list here, so deleting a view directly does not leave the owner with a
  // dangling pointer.
  if (Owner) Owner->Remove(this);
  if (TheTopView == this) TheTopView = nullptr;
}

void TView::Destroy(TView* view) {
  delete view;
}

void TView::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<std::uint8_t>(GetColor(1)), Size.x);
  WriteLine(0, 0, Size.x, Size.y, b);
}

void TView::HandleEvent(TEvent& event) {
  if (event.What == evMouseDown && !(State & (sfSelected | sfDisabled)) &&
      (Options & ofSelectable)) {
    Select();
    // The press that selects a view is used up by that, unless the selection succeeded and
    // ofFirstClick lets it through to the view.
    if (!(State & sfSelected) || !(Options & ofFirstClick)) ClearEvent(event);
  }
}

void TView::SetState(std::uint16_t state, bool enable) {
  if (enable) {
    State |= state;
  } else {
    State &= static_cast<std::uint16_t>(~state);
  }
  if (!Owner) return;
  // Compares the whole argument, so a call that passes several flags at once sets them but
  // triggers none of these reactions.
  switch (state) {
    case sfVisible:
      if (Owner->State & sfExposed) SetState(sfExposed, enable);
      if (enable) {
        DrawView();
      } else {
        // A hidden view leaves a hole, which the owner fills by drawing itself again.
        Owner->DrawView();
      }
      if (Options & ofSelectable) Owner->ResetCurrent();
      break;
    case sfShadow:
      Owner->DrawView();
      break;
    case sfFocused:
      Message(Owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
      break;
    default:
      break;
  }
}

TPalette TView::GetPalette() const {
  return {};
}

void TView::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  DrawView();
}

void TView::CalcBounds(TRect& bounds, TPoint delta) {
  bounds = GetBounds();
  if (!Owner) return;
  // Moved or sized by anything else since (a drag, a zoom), the view starts from where it is.
  if (has_uncut_bounds_ && bounds == cut_bounds_) bounds = uncut_bounds_;
  const TPoint size = bounds.b - bounds.a;
  auto grow = [this](int& i, int s, int d) {
    // By now the owner has its new size s, and s - d is the old one. Relative growth scales: an
    // edge at 40 in an owner grown from 80 to 100 moves to (4000 + 40) / 80 = 50. The s != d test
    // avoids dividing by an old size of 0.
    if (GrowMode & gfGrowRel) {
      if (s != d) i = (i * s + ((s - d) >> 1)) / (s - d);
    } else {
      i += d;
    }
  };
  const TPoint s = Owner->Size;
  if (GrowMode & gfGrowLoX) grow(bounds.a.x, s.x, delta.x);
  if (GrowMode & gfGrowHiX) grow(bounds.b.x, s.x, delta.x);
  if (GrowMode & gfGrowLoY) grow(bounds.a.y, s.y, delta.y);
  if (GrowMode & gfGrowHiY) grow(bounds.b.y, s.y, delta.y);
  TPoint min, max;
  SizeLimits(min, max);
  // A view that follows its owner's edge and was already larger than its owner (a window laid
  // over the screen's edges) keeps growing with it instead of being cut to the owner's size.
  if ((GrowMode & gfGrowHiX) && size.x > s.x - delta.x) max.x = INT_MAX;
  if ((GrowMode & gfGrowHiY) && size.y > s.y - delta.y) max.y = INT_MAX;
  // Kept for the next call. A right edge at 10, in an owner shrunk from 20 to 5, wants -5 and is
  // cut to 0; growing back by 15 from -5 gives 10 again, where 0 would give 15.
  uncut_bounds_ = bounds;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, min.x, std::max(min.x, max.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, min.y, std::max(min.y, max.y));
  cut_bounds_ = bounds;
  has_uncut_bounds_ = true;
}

void TView::SizeLimits(TPoint& min, TPoint& max) {
  min = {0, 0};
  if (Owner) {
    max = Owner->Size;
  } else {
    max = {INT_MAX, INT_MAX};
  }
}

bool TView::Valid(std::uint16_t) {
  return true;
}

void TView::EndModal(std::uint16_t command) {
  TView* top = TopView();
  // The top view ends its own modal state in an override; the test against this keeps the call
  // from recursing forever.
  if (top && top != this) top->EndModal(command);
}

std::uint16_t TView::Execute() {
  // A plain view has no modal loop, so executing it ends at once.
  return cmCancel;
}

void TView::GetEvent(TEvent& event) {
  // Climbs owner by owner until an override, such as the program's, supplies the event.
  if (Owner) {
    Owner->GetEvent(event);
  } else {
    event.What = evNothing;
  }
}

void TView::PutEvent(const TEvent& event) {
  if (Owner) Owner->PutEvent(event);
}

std::uint16_t TView::GetHelpCtx() {
  return (State & sfDragging) ? hcDragging : HelpCtx;
}

void TView::MoveGrow(TPoint p, TPoint s, const TRect& limits, TPoint min_size, TPoint max_size,
                     std::uint8_t mode) {
  // A size that stays the same is not clamped, so moving an oversized view does not shrink it.
  if (s.x != Size.x) s.x = std::clamp(s.x, min_size.x, std::max(min_size.x, max_size.x));
  if (s.y != Size.y) s.y = std::clamp(s.y, min_size.y, std::max(min_size.y, max_size.y));
  // At least one cell of the view stays inside the limits.
  p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
  p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
  if (mode & dmLimitLoX) p.x = std::max(p.x, limits.a.x);
  if (mode & dmLimitLoY) p.y = std::max(p.y, limits.a.y);
  // Applied after the low limits, so the high ones win when both cannot hold: width 90 within
  // 0..80 ends at -10, with the right edge at 80.
  if (mode & dmLimitHiX) p.x = std::min(p.x, limits.b.x - s.x);
  if (mode & dmLimitHiY) p.y = std::min(p.y, limits.b.y - s.y);
  Locate(TRect(p, p + s));
}

void TView::DragView(TEvent& event, std::uint8_t mode, const TRect& limits, TPoint min_size,
                     TPoint max_size) {
  // While this is set GetHelpCtx answers hcDragging, which lets the status line show other items
  // during the drag.
  SetState(sfDragging, true);
  if (event.What == evMouseDown) {
    auto local = [this](TPoint where) { return Owner ? Owner->MakeLocal(where) : where; };
    if (mode & dmDragMove) {
      // Keeps the grabbed cell under the mouse: a view at column 10 pressed at 13 has offset -3,
      // so the mouse at 20 puts it at 17.
      const TPoint offset = Origin - local(event.Mouse.Where);
      do {
        MoveGrow(local(event.Mouse.Where) + offset, Size, limits, min_size, max_size, mode);
      } while (MouseEvent(event, evMouseMove));
    } else {
      const TPoint offset = Size - local(event.Mouse.Where);
      do {
        MoveGrow(Origin, local(event.Mouse.Where) + offset, limits, min_size, max_size, mode);
      } while (MouseEvent(event, evMouseMove));
    }
  } else {
    const TRect saved = GetBounds();
    bool done = false;
    while (!done) {
      GetEvent(event);
      // Keyboard mode holds the loop until Enter or Esc; events other than keys are dropped
      // meanwhile.
      if (event.What != evKeyDown) continue;
      TPoint p = Origin;
      TPoint s = Size;
      const bool shift = (event.KeyDown.ControlKeyState & kbShift) != 0;
      const bool grow = shift && (mode & dmDragGrow);
      const bool move = !shift && (mode & dmDragMove);
      // An arrow grows the size with Shift, else moves the origin, along one axis.
      const auto step = [&](int& size, int& origin, int delta) {
        if (grow) size += delta;
        if (move) origin += delta;
      };
      switch (event.KeyDown.KeyCode) {
        case kbLeft:
          step(s.x, p.x, -1);
          break;
        case kbRight:
          step(s.x, p.x, 1);
          break;
        case kbUp:
          step(s.y, p.y, -1);
          break;
        case kbDown:
          step(s.y, p.y, 1);
          break;
        case kbCtrlLeft:
          if (move) p.x -= 8;
          break;
        case kbCtrlRight:
          if (move) p.x += 8;
          break;
        case kbHome:
          if (move) p.x = limits.a.x;
          break;
        case kbEnd:
          if (move) p.x = limits.b.x - s.x;
          break;
        case kbPgUp:
          if (move) p.y = limits.a.y;
          break;
        case kbPgDn:
          if (move) p.y = limits.b.y - s.y;
          break;
        case kbEnter:
          done = true;
          continue;
        case kbEsc:
          // Leaving the switch by continue skips MoveGrow, whose p and s still hold the bounds
          // from before the restore.
          Locate(saved);
          done = true;
          continue;
        default:
          continue;
      }
      MoveGrow(p, s, limits, min_size, max_size, mode);
    }
  }
  SetState(sfDragging, false);
}

bool TView::Exposed() const {
  if (Size.x <= 0 || Size.y <= 0) return false;
  const TView* v = this;
  // All levels below the top must be visible and their owners unlocked; the top itself is judged
  // by sfExposed. Being covered by a sibling does not count here, as ClipUp deals with that cell
  // by cell.
  while (v->Owner) {
    if (!(v->State & sfVisible)) return false;
    if (v->Owner->LockCount > 0) return false;
    v = v->Owner;
  }
  return (v->State & sfExposed) != 0;
}

void TView::DrawView() {
  if (!Exposed()) return;
  Draw();
  // Drawn apart from Draw(), since the shadow lies outside the view's own bounds and its writes
  // would be clipped.
  if ((State & sfShadow) && ShowShadows) DrawShadow();
}

std::uint16_t TView::GetColor(std::uint16_t colour) {
  std::uint16_t result = MapColor(static_cast<std::uint8_t>(colour));
  // A zero high byte means no second colour and stays zero, where MapColor would turn it into the
  // error attribute.
  if (colour >> 8) result |= static_cast<std::uint16_t>(MapColor(colour >> 8) << 8);
  return result;
}

std::uint8_t TView::MapColor(std::uint8_t index) {
  if (index == 0) return kErrorAttr;
  // Indexes count from 1 and are looked up once per palette on the way up. Colour 1 of a static
  // text becomes 6, then entry 6 of the next owner that has a palette. Views with an empty palette
  // pass the index on unchanged.
  for (const TView* v = this; v; v = v->Owner) {
    const TPalette pal = v->GetPalette();
    if (pal.empty()) continue;
    if (index > pal.size()) return kErrorAttr;
    index = pal[index - 1];
    if (index == 0) return kErrorAttr;
  }
  return index;
}

namespace {

// Takes spans of row y in child's owner's coordinates up to the screen: clips them to every
// owner, cuts out the visible views in front and marks what lies under their shadows. Answers
// the group that holds the screen (spans and y then in screen coordinates), or null.
TGroup* ClipUp(const TView* child, int& y, Spans& spans) {
  const TView* v = child;
  for (;;) {
    TGroup* g = v->Owner;
    if (!g || !(v->State & sfVisible) || g->LockCount > 0) return nullptr;
    if (y < 0 || y >= g->Size.y) return nullptr;
    ClipSpans(spans, 0, g->Size.x);
    for (const TView* s : g->Subviews()) {
      if (spans.empty()) return nullptr;
      // Subviews run from front to back, so the loop ends at the view itself and those behind it
      // cannot cut it.
      if (s == v) break;
      if (!(s->State & sfVisible)) continue;
      const TRect r = s->GetBounds();
      if ((s->State & sfShadow) && TView::ShowShadows) {
        const auto [lo, hi] = ShadowColumns(r, y);
        ShadeSpans(spans, lo, hi);
      }
      if (y >= r.a.y && y < r.b.y) SubtractSpans(spans, r.a.x, r.b.x);
    }
    if (spans.empty()) return nullptr;
    if (!g->Owner) return (g->State & sfExposed) ? g : nullptr;
    // The group's origin is added only when there is a further owner, whose coordinates the next
    // round clips in.
    y += g->Origin.y;
    for (Span& s : spans) {
      s.a += g->Origin.x;
      s.b += g->Origin.x;
    }
    v = g;
  }
}

}  // namespace

void TView::WriteCells(int x, int y, const console::Cell* cells, int count) {
  WriteMarked(x, y, cells, count, 0);
}

void TView::WriteImage(int x, int y, int w, int h, std::uint16_t mark, std::uint8_t attr) {
  if (w <= 0) return;
  TDrawBuffer b;
  b.MoveChar(0, ' ', attr, w);
  // Marked blanks hold the image's place in the text buffer; anything drawn there later replaces
  // the mark.
  for (int i = 0; i < h; ++i) WriteMarked(x, y + i, b.Data(), w, mark);
}

void TView::DrawImage(int x, int y, int w, int h, std::uint16_t mark,
                      std::shared_ptr<const console::ImageSource> source, int px, int py) {
  WriteImage(x, y, w, h, mark, 0x00);
  if (TProgram::Application == nullptr) return;
  // The whole rectangle is recorded in screen coordinates even where it is covered. VisibleImages
  // sorts out the shown cells by their marks at flush time.
  const TPoint at = MakeGlobal({x, y});
  console::ImagePlacement p;
  p.source = std::move(source);
  p.col = at.x;
  p.row = at.y;
  p.cols = w;
  p.rows = h;
  p.x = px;
  p.y = py;
  TProgram::Application->SetImage(mark, std::move(p));
}

void TView::WriteMarked(int x, int y, const console::Cell* cells, int count, std::uint16_t mark) {
  if (count <= 0 || y < 0 || y >= Size.y) return;
  // Trims the run to the view's own width and moves it into the owner's coordinates, where ClipUp
  // expects it.
  Spans& spans =
      RowSpans({std::max(x, 0) + Origin.x, std::min(x + count, Size.x) + Origin.x, false});
  if (spans[0].a >= spans[0].b) return;
  int row = y + Origin.y;
  TGroup* top = ClipUp(this, row, spans);
  if (!top) return;
  console::Cell* screen = top->ScreenCells();
  if (!screen) return;
  const int width = top->Size.x;
  // May lie left of the view, which keeps the source aligned after trimming: x = -2 in a view at
  // screen column 10 gives 8, so column 10 takes cells[2].
  const int first = MakeGlobal({x, 0}).x;  // screen column of cells[0]
  std::uint16_t* marks = top->ScreenMarks();
  int lo = width, hi = 0;
  for (const Span& s : spans) {
    console::Cell* out = screen + static_cast<std::ptrdiff_t>(row) * width;
    for (int c = s.a; c < s.b; ++c) {
      console::Cell cell = cells[c - first];
      if (s.shadow) cell.attr = ShadowAttr;
      out[c] = cell;
    }
    if (marks != nullptr) {
      // A shadow over an image is text.
      std::fill(marks + static_cast<std::ptrdiff_t>(row) * width + s.a,
                marks + static_cast<std::ptrdiff_t>(row) * width + s.b, s.shadow ? 0 : mark);
    }
    // Several spans are reported as one range, from the leftmost to the rightmost column written.
    if (s.a < s.b) lo = std::min(lo, s.a), hi = std::max(hi, s.b);
  }
  top->ScreenChanged(row, lo, hi);
}

void TView::DrawShadow() {
  const TRect r = GetBounds();
  for (int y = r.a.y + ShadowSize.y; y < r.b.y + ShadowSize.y; ++y) {
    const auto [lo, hi] = ShadowColumns(r, y);
    if (lo >= hi) continue;
    // The span starts out in the owner's coordinates and is not trimmed to the view, unlike in
    // WriteMarked.
    Spans& spans = RowSpans({lo, hi, true});
    int row = y;
    TGroup* top = ClipUp(this, row, spans);
    if (!top) continue;
    console::Cell* screen = top->ScreenCells();
    if (!screen) continue;
    std::uint16_t* marks = top->ScreenMarks();
    int from = top->Size.x, to = 0;
    for (const Span& s : spans) {
      for (int c = s.a; c < s.b; ++c) {
        // Only the attribute changes and the character underneath stays, so whatever lies below
        // must already be drawn.
        screen[static_cast<std::ptrdiff_t>(row) * top->Size.x + c].attr = ShadowAttr;
        if (marks != nullptr) marks[static_cast<std::ptrdiff_t>(row) * top->Size.x + c] = 0;
      }
      if (s.a < s.b) from = std::min(from, s.a), to = std::max(to, s.b);
    }
    top->ScreenChanged(row, from, to);
  }
}

void TView::WriteLine(int x, int y, int w, int h, const TDrawBuffer& buf) {
  w = std::min(w, buf.Size());
  // The same buffer row is repeated h times, which is how Draw() fills a whole view from one line.
  for (int i = 0; i < h; ++i) WriteCells(x, y + i, buf.Data(), w);
}

void TView::WriteBuf(int x, int y, int w, int h, const console::Cell* cells) {
  if (w <= 0) return;
  for (int i = 0; i < h; ++i) WriteCells(x, y + i, cells + static_cast<std::ptrdiff_t>(i) * w, w);
}

void TView::WriteBuf(int x, int y, int w, int h, const TDrawBuffer& buf) {
  // Writes nothing at all when the buffer holds fewer than w * h cells.
  if (w <= 0 || static_cast<long>(w) * h > buf.Size()) return;
  WriteBuf(x, y, w, h, buf.Data());
}

void TView::WriteStr(int x, int y, std::string_view text, std::uint8_t colour) {
  TDrawBuffer b;
  // Here colour is a palette index to be mapped, while WriteImage takes a finished attribute.
  b.MoveStr(0, text, MapColor(colour));
  WriteCells(x, y, b.Data(), static_cast<int>(text.size()));
}

void TView::WriteChar(int x, int y, std::uint8_t ch, std::uint8_t colour, int count) {
  if (count <= 0) return;
  TDrawBuffer b;
  b.MoveChar(0, ch, MapColor(colour), count);
  WriteCells(x, y, b.Data(), count);
}

void TView::SetBounds(const TRect& bounds) {
  Origin = bounds.a;
  Size = bounds.b - bounds.a;
}

void TView::Locate(TRect bounds) {
  TPoint min, max;
  SizeLimits(min, max);
  // Only a size that changes is held to the limits: moving a view that is larger than its owner
  // (a window laid over the screen's edges) must not cut it.
  if (bounds.b.x - bounds.a.x != Size.x) {
    bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, min.x, std::max(min.x, max.x));
  }
  if (bounds.b.y - bounds.a.y != Size.y) {
    bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, min.y, std::max(min.y, max.y));
  }
  // Unchanged bounds end here, sparing the owner a full redraw.
  if (bounds == GetBounds()) return;
  if (Owner && (State & sfVisible)) {
    // The owner draws everything again: what the view and its shadow left, and the view.
    Owner->Lock();
    ChangeBounds(bounds);
    Owner->Unlock();
  } else {
    ChangeBounds(bounds);
  }
}

void TView::MoveTo(int x, int y) {
  Locate(TRect(TPoint{x, y}, TPoint{x, y} + Size));
}

void TView::Select() {
  if (!(Options & ofSelectable)) return;
  if (Options & ofTopSelect) {
    // Such a view is selected by coming to the front, where PutInFrontOf has the owner choose its
    // current view anew.
    MakeFirst();
  } else if (Owner) {
    Owner->SetCurrent(this, TSelectMode::normalSelect);
  }
}

void TView::Show() {
  if (!(State & sfVisible)) SetState(sfVisible, true);
}

void TView::Hide() {
  if (State & sfVisible) SetState(sfVisible, false);
}

void TView::MakeFirst() {
  if (Owner) PutInFrontOf(Owner->First());
}

void TView::PutInFrontOf(TView* target) {
  if (!Owner || target == this || (target && target->Owner != Owner)) return;
  const int from = Owner->IndexOf(this);
  // Index 0 is the front, and a null target means behind all the others.
  const int to = target ? Owner->IndexOf(target) : static_cast<int>(Owner->subviews_.size());
  if (to == from + 1) return;  // already just in front of target
  auto& subs = Owner->subviews_;
  subs.erase(subs.begin() + from);
  // Looked up again because the erase may have shifted the target: moving A before D in A B C D
  // finds D at 2, giving B C A D.
  const int at = target ? Owner->IndexOf(target) : static_cast<int>(subs.size());
  subs.insert(subs.begin() + at, this);
  if (State & sfVisible) {
    // A view that came forward covers others and can draw itself; one that went back uncovers
    // them, so the owner draws.
    if (at < from) {
      DrawView();
    } else {
      Owner->DrawView();
    }
  }
  if (Options & ofSelectable) Owner->ResetCurrent();
}

void TView::ClearEvent(TEvent& event) {
  event.What = evNothing;
  // Records who handled the event, which Message hands back to its sender.
  event.Message.InfoPtr = this;
}

void TView::SetCursor(int x, int y) {
  Cursor = {x, y};
}

void TView::ShowCursor() {
  SetState(sfCursorVis, true);
}

void TView::HideCursor() {
  SetState(sfCursorVis, false);
}

bool TView::MouseEvent(TEvent& event, std::uint16_t mask) {
  // Drops events outside the mask. A release always ends the wait with false, which is what ends
  // the drag loops.
  do {
    GetEvent(event);
  } while (!(event.What & (mask | evMouseUp)));
  return event.What != evMouseUp;
}

TPoint TView::MakeGlobal(TPoint p) const {
  for (const TView* v = this; v; v = v->Owner) p += v->Origin;
  return p;
}

TPoint TView::MakeLocal(TPoint p) const {
  for (const TView* v = this; v; v = v->Owner) p -= v->Origin;
  return p;
}

bool TView::MouseInView(TPoint mouse) const {
  return GetExtent().Contains(MakeLocal(mouse));
}

bool TView::ContainsMouse(const TEvent& event) const {
  return (State & sfVisible) && MouseInView(event.Mouse.Where);
}

TView* TView::TopView() {
  // An explicitly set top view takes precedence; otherwise the nearest modal view counts, starting
  // with this one, or null when there is none.
  if (TheTopView) return TheTopView;
  TView* p = this;
  while (p && !(p->State & sfModal)) p = p->Owner;
  return p;
}

TCommandSet TView::InitialCommands() {
  TCommandSet set;
  // These commands start out disabled; the program's constructor applies the same set again.
  set.Disable({cmZoom, cmClose, cmResize, cmNext, cmPrev});
  return set;
}

bool TView::CommandEnabled(std::uint16_t cmd) {
  return CurCommandSet.Has(cmd);
}

void TView::GetCommands(TCommandSet& commands) {
  commands = CurCommandSet;
}

void TView::SetCommands(const TCommandSet& commands) {
  if (!(commands == CurCommandSet)) {
    CurCommandSet = commands;
    // Nothing is broadcast here: the program's Idle does it later, so several changes in a row are
    // announced once.
    CommandSetChanged = true;
  }
}

void* Message(TView* receiver, std::uint16_t what, std::uint16_t command, void* info) {
  if (!receiver) return nullptr;
  TEvent event;
  event.What = what;
  event.Message.Command = command;
  event.Message.InfoPtr = info;
  receiver->HandleEvent(event);
  // Non-null only if a handler cleared the event, and then it is the view that called ClearEvent,
  // so a sender can learn who answered.
  return event.What == evNothing ? event.Message.InfoPtr : nullptr;
}
