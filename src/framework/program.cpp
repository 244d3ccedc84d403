/*
 * Runs the event loop between a terminal driver and the tree of views. Driver input passes through
 * Translate into GetEvent, which hands it to the modal loop that Run enters, and from there to
 * HandleEvent. Views draw into screen_ and marks_ and report the touched columns through
 * ScreenChanged; FlushScreen later sends damage, images and cursor to the driver together.
 * screen_, marks_ and damage_ must match Size, so the constructor and Resize set all three before
 * views draw.
 */
#include "framework/program.h"

#include <algorithm>

TProgram* TProgram::Application = nullptr;
TDeskTop* TProgram::DeskTop = nullptr;
TStatusLine* TProgram::StatusLine = nullptr;
TMenuBar* TProgram::MenuBar = nullptr;
int TProgram::AppPalette = apColor;

TProgram::TProgram(console::TerminalDriver& driver, const TProgInit& init)
    : TGroup(TRect(0, 0, std::max(1, driver.Width()), std::max(1, driver.Height()))),
      driver_(driver) {
  // The statics outlive a program, so a second one in the same process starts from a fresh command
  // set and no top view.
  Application = this;
  TheTopView = nullptr;
  CurCommandSet = InitialCommands();
  CommandSetChanged = false;
  InitScreen();
  screen_.assign(static_cast<std::size_t>(Size.x) * static_cast<std::size_t>(Size.y),
                 console::Cell{' ', 0x07});
  marks_.assign(screen_.size(), 0);
  // All rows start as fully damaged, so the first flush covers the whole screen.
  damage_.assign(static_cast<std::size_t>(Size.y), console::RowDamage{0, Size.x});
  TDrawBuffer::SetMinWidth(Size.x);
  // Set directly, as there is no owner to tell. Exposed() and ClipUp test sfExposed on this
  // topmost group, so without it no view below would draw; sfModal makes TopView's climb end here.
  State = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
  Options = 0;
  const TRect r = GetExtent();
  // Each factory gets the whole extent and cuts out its own part. With 25 rows the default menu
  // bar takes row 0, the desktop rows 1 to 23 and the status line row 24.
  DeskTop = (init.CreateDeskTop ? init.CreateDeskTop : &InitDeskTop)(r);
  Insert(DeskTop);
  StatusLine = (init.CreateStatusLine ? init.CreateStatusLine : &InitStatusLine)(r);
  Insert(StatusLine);
  MenuBar = (init.CreateMenuBar ? init.CreateMenuBar : &InitMenuBar)(r);
  Insert(MenuBar);
}

TProgram::~TProgram() {
  // Views are deleted while the buffers, the image list and the driver still exist, since the base
  // destructor would run after those members are gone.
  DeleteAll();
  DeskTop = nullptr;
  StatusLine = nullptr;
  MenuBar = nullptr;
  TheTopView = nullptr;
  if (Application == this) Application = nullptr;
  driver_.Shutdown();
}

void TProgram::InitScreen() {
  // The constructor calls this version even for a derived class, so AppPalette has to be chosen
  // before construction for the shadows to follow it.
  ShowShadows = AppPalette != apMonochrome;
}

TStatusLine* TProgram::InitStatusLine(TRect r) {
  r.a.y = r.b.y - 1;
  // The single definition spans 0 to 0xFFFF, so FindItems matches it for whatever help context is
  // current.
  return new TStatusLine(
      r, new TStatusDef(
             0, 0xFFFF,
             new TStatusItem(
                 "~Alt-X~ Exit", kbAltX, cmQuit,
                 new TStatusItem(
                     "", kbF10, cmMenu,
                     new TStatusItem("", kbAltF3, cmClose,
                                     new TStatusItem("", kbF5, cmZoom,
                                                     new TStatusItem("", kbCtrlF5, cmResize)))))));
}

TMenuBar* TProgram::InitMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  return new TMenuBar(r);
}

TDeskTop* TProgram::InitDeskTop(TRect r) {
  r.a.y++;
  r.b.y--;
  return new TDeskTop(r);
}

TPalette TProgram::GetPalette() const {
  // The leading :: is needed: inside the class the plain name finds the static int member, not the
  // function.
  return ::AppPalette(AppPalette);
}

void TProgram::Idle() {
  if (StatusLine) StatusLine->Update();
  if (CommandSetChanged) {
    // Cleared before the broadcast, so a command change made by one of its handlers raises the
    // flag again and is announced at the next idle.
    CommandSetChanged = false;
    Message(this, evBroadcast, cmCommandSetChanged, nullptr);
  }
}

void TProgram::Run() {
  Execute();
}

void TProgram::PutEvent(const TEvent& event) {
  // There is one slot: a second call before the next GetEvent replaces the first event.
  pending_ = event;
}

void TProgram::HandleEvent(TEvent& event) {
  if (event.What == evKeyDown && event.KeyDown.KeyCode >= kbAlt1 &&
      event.KeyDown.KeyCode <= kbAlt9 && (event.KeyDown.KeyCode & 0xFF) == 0) {
    TEvent select;
    select.What = evBroadcast;
    select.Message.Command = cmSelectWindowNum;
    // These key codes lie 0x100 apart: a code 0x200 above kbAlt1 gives 2 + 1, window 3.
    select.Message.InfoInt = ((event.KeyDown.KeyCode - kbAlt1) >> 8) + 1;
    if (DeskTop) DeskTop->HandleEvent(select);
    // A cleared broadcast means a window took the number. Otherwise the key goes on to the group
    // as an ordinary key.
    if (select.What == evNothing) {
      ClearEvent(event);
      return;
    }
  }
  TGroup::HandleEvent(event);
  // Tested after the group has handled the event, so a view that clears cmQuit keeps the program
  // running.
  if (event.What == evCommand && event.Message.Command == cmQuit) {
    EndModal(cmQuit);
    ClearEvent(event);
  }
}

bool TProgram::Translate(const console::InputEvent& in, TEvent& out) {
  using console::InputKind;
  // A zero timestamp counts as no timestamp, and the driver's clock stands in.
  const std::uint32_t when = in.when ? in.when : driver_.NowMs();
  out = TEvent{};
  out.Mouse.Where = {in.x, in.y};
  switch (in.kind) {
    case InputKind::kKey:
      out.What = evKeyDown;
      out.KeyDown.KeyCode = in.key_code;
      out.KeyDown.CharCode = static_cast<std::uint8_t>(in.key_code & 0xFF);
      out.KeyDown.ControlKeyState = in.modifiers;
      return true;
    case InputKind::kMouseDown: {
      const TPoint where{in.x, in.y};
      // A press that was itself a double click cannot start another: presses at 1000, 1300 and
      // 1500 ms on one cell give single, double, single. The unsigned subtraction stays right when
      // the millisecond counter wraps.
      const bool dbl = !last_was_double_ && in.buttons == last_down_buttons_ &&
                       where == last_down_where_ && when - last_down_when_ <= kDoubleClickMs;
      last_was_double_ = dbl;
      last_down_where_ = where;
      last_down_buttons_ = in.buttons;
      last_down_when_ = when;
      buttons_ = in.buttons;
      mouse_where_ = where;
      next_auto_ = when + kAutoDelayMs;
      out.What = evMouseDown;
      out.Mouse.Buttons = in.buttons;
      if (dbl) out.Mouse.EventFlags = meDoubleClick;
      return true;
    }
    case InputKind::kMouseUp:
      // Auto-repeat in GetEvent runs while this is nonzero, so a release that reports no buttons
      // stops it.
      buttons_ = in.buttons;
      mouse_where_ = {in.x, in.y};
      out.What = evMouseUp;
      out.Mouse.Buttons = in.buttons;
      return true;
    case InputKind::kMouseMove:
      buttons_ = in.buttons;
      mouse_where_ = {in.x, in.y};
      out.What = evMouseMove;
      out.Mouse.Buttons = in.buttons;
      out.Mouse.EventFlags = meMouseMoved;
      return true;
    case InputKind::kWheelUp:
    case InputKind::kWheelDown:
      out.What = evMouseWheel;
      out.Mouse.Wheel = in.kind == InputKind::kWheelUp ? mwUp : mwDown;
      return true;
    case InputKind::kResize:
      // Handled here without producing an event; false makes next_input go on to the next queued
      // input.
      Resize(in.x > 0 ? in.x : driver_.Width(), in.y > 0 ? in.y : driver_.Height());
      return false;
    case InputKind::kResume:
      driver_.Invalidate();
      screen_dirty_ = true;
      Redraw();
      return false;
    case InputKind::kCursorPosition:
      return false;
  }
  return false;
}

void TProgram::Resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  screen_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                 console::Cell{' ', 0x07});
  marks_.assign(screen_.size(), 0);
  damage_.assign(static_cast<std::size_t>(height), console::RowDamage{0, width});
  TDrawBuffer::SetMinWidth(width);
  driver_.Invalidate();
  // The buffers already have the new size when views draw again. The lock holds drawing back while
  // they take their new bounds.
  Lock();
  ChangeBounds(TRect(0, 0, width, height));
  Unlock();
  screen_dirty_ = true;
}

void TProgram::GetEvent(TEvent& event) {
  event = TEvent{};
  if (pending_.What != evNothing) {
    event = pending_;
    pending_ = TEvent{};
  } else {
    // A burst of input already decoded is handled whole and drawn once at its end; a steady
    // stream of it still shows at least every kMaxDrawDelayMs.
    if (input_.empty() || driver_.NowMs() - last_flush_ >= kMaxDrawDelayMs) FlushScreen();
    // Asks the driver only when the queue is empty, then skips inputs that Translate absorbs, such
    // as a resize. Answers false when none became an event.
    auto next_input = [this, &event](int timeout_ms) {
      if (input_.empty()) {
        auto batch = driver_.Wait(timeout_ms);
        input_.insert(input_.end(), batch.begin(), batch.end());
      }
      while (!input_.empty()) {
        const console::InputEvent in = input_.front();
        input_.pop_front();
        if (Translate(in, event)) return true;
      }
      return false;
    };
    auto auto_repeat = [this, &event]() {
      if (!buttons_) return false;
      const std::uint32_t now = driver_.NowMs();
      // The signed difference survives a wrap of the clock: now 5 against a due time of 0xFFFFFFFB
      // gives 10, so the repeat is due.
      if (static_cast<std::int32_t>(now - next_auto_) < 0) return false;
      next_auto_ = now + kAutoRepeatMs;
      event = TEvent{};
      event.What = evMouseAuto;
      event.Mouse.Where = mouse_where_;
      event.Mouse.Buttons = buttons_;
      return true;
    };
    // Waiting input goes before auto-repeat, and idle work runs when there is neither. The flush
    // follows Idle so that its drawing is shown before the loop blocks.
    if (!next_input(0) && !auto_repeat()) {
      Idle();
      FlushScreen();
      int wait = std::clamp(IdleWaitMs(), 1, kMaxIdleWaitMs);
      if (buttons_) {
        const auto left = static_cast<std::int32_t>(next_auto_ - driver_.NowMs());
        // A held button shortens the wait to the next repeat: 30 ms left turns a 40 ms wait into
        // 30, and an overdue repeat into 0.
        wait = std::clamp(left, 0, wait);
      }
      if (!next_input(wait)) auto_repeat();
    }
  }
  // Done here rather than in HandleEvent, so that modal loops reading through GetEvent also get
  // status line keys, already turned into commands. A press goes there when the status line is the
  // first view found under the mouse.
  if (StatusLine &&
      ((event.What & evKeyDown) || ((event.What & evMouseDown) && FirstThat([&event](TView* p) {
                                                                    return p->ContainsMouse(event);
                                                                  }) == StatusLine))) {
    StatusLine->HandleEvent(event);
  }
}

void TProgram::ScreenChanged(int row, int from, int to) {
  screen_dirty_ = true;
  if (row < 0 || static_cast<std::size_t>(row) >= damage_.size() || from >= to) return;
  console::RowDamage& d = damage_[static_cast<std::size_t>(row)];
  // An empty range is replaced; otherwise one range grows to cover both, gap included: {2, 5} and
  // {10, 12} become {2, 12}.
  if (d.from >= d.to) {
    d = {from, to};
  } else {
    d.from = std::min(d.from, from);
    d.to = std::max(d.to, to);
  }
}

void TProgram::FindCursor(bool& visible, int& x, int& y) {
  visible = false;
  x = y = 0;
  // Follows the chain of focused current views down to the last one, whose cursor is the one
  // shown.
  TView* v = this;
  for (;;) {
    auto* g = dynamic_cast<TGroup*>(v);
    if (!g || !g->Current || !(g->Current->State & sfFocused)) break;
    v = g->Current;
  }
  if (v == this || !(v->State & sfCursorVis) || !v->Exposed()) return;
  if (!v->GetExtent().Contains(v->Cursor)) return;
  const TPoint p = v->MakeGlobal(v->Cursor);
  if (p.x < 0 || p.y < 0 || p.x >= Size.x || p.y >= Size.y) return;
  visible = true;
  x = p.x;
  y = p.y;
}

void TProgram::FlushScreen() {
  bool visible;
  int x, y;
  FindCursor(visible, x, y);
  // A cursor that moved or changed visibility is reason enough to send, even with no cell changed.
  if (!screen_dirty_ && visible == cursor_shown_ && x == cursor_x_ && y == cursor_y_) return;
  last_flush_ = driver_.NowMs();
  if (rows_moved_ != 0) driver_.RowsMoved(rows_moved_);
  rows_moved_ = 0;
  // Images are sent whenever some were asked for or shown, so none outlives its view.
  if (!images_.empty() || images_sent_) {
    std::vector<console::ImagePlacement> images = VisibleImages();
    images_sent_ = !images.empty();
    driver_.SetImages(std::move(images));
  }
  driver_.RowsChanged(damage_);
  driver_.Show(screen_, Size.x, Size.y, visible, x, y);
  std::fill(damage_.begin(), damage_.end(), console::RowDamage{});
  screen_dirty_ = false;
  cursor_shown_ = visible;
  cursor_x_ = x;
  cursor_y_ = y;
}

std::uint16_t TProgram::NewImageMark() {
  const std::uint16_t mark = next_mark_;
  // Wraps from 0xFFFF to 1, because 0 is the mark of plain text cells.
  next_mark_ = next_mark_ == 0xFFFF ? 1 : next_mark_ + 1;
  return mark;
}

void TProgram::SetImage(std::uint16_t mark, console::ImagePlacement placement) {
  screen_dirty_ = true;
  // A view that redraws under the same mark replaces its placement instead of adding a second one.
  for (Image& image : images_) {
    if (image.mark == mark) {
      image.placement = std::move(placement);
      return;
    }
  }
  images_.push_back({mark, std::move(placement)});
}

void TProgram::ClearImage(std::uint16_t mark) {
  const auto gone = std::erase_if(images_, [mark](const Image& i) { return i.mark == mark; });
  if (gone > 0) screen_dirty_ = true;
}

std::vector<console::ImagePlacement> TProgram::VisibleImages() const {
  std::vector<console::ImagePlacement> shown;
  for (const Image& image : images_) {
    console::ImagePlacement p = image.placement;
    // Only the part on the screen.
    const int c0 = std::max(p.col, 0), r0 = std::max(p.row, 0);
    const int c1 = std::min(p.col + p.cols, Size.x), r1 = std::min(p.row + p.rows, Size.y);
    if (!p.source || c0 >= c1 || r0 >= r1) continue;
    // Cutting cells off the left or top moves the source pixel along: column -2 with cells 8
    // pixels wide becomes column 0, and x grows by 16.
    p.x += (c0 - p.col) * std::max(driver_.GraphicsCaps().cell_width, 0);
    p.y += (r0 - p.row) * std::max(driver_.GraphicsCaps().cell_height, 0);
    p.col = c0;
    p.row = r0;
    p.cols = c1 - c0;
    p.rows = r1 - r0;
    p.visible.assign(static_cast<std::size_t>(p.cols) * static_cast<std::size_t>(p.rows), 0);
    std::size_t seen = 0;
    for (int r = 0; r < p.rows; ++r) {
      const std::uint16_t* marks =
          marks_.data() + static_cast<std::size_t>(r + p.row) * static_cast<std::size_t>(Size.x);
      for (int c = 0; c < p.cols; ++c) {
        // A cell drawn over since then carries another mark and drops out of the image.
        const bool on = marks[c + p.col] == image.mark;
        p.visible[static_cast<std::size_t>(r) * static_cast<std::size_t>(p.cols) +
                  static_cast<std::size_t>(c)] = on;
        seen += on;
      }
    }
    if (seen == 0) continue;
    // An empty visible list stands for a fully visible image, so the wholly hidden case has to be
    // skipped before this.
    if (seen == p.visible.size()) p.visible.clear();  // all of it
    shown.push_back(std::move(p));
  }
  return shown;
}
