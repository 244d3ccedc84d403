/*
 * Keeps a list of subviews, front view first, and passes events, state and size changes on to
 * them. Draw walks the list backwards so that nearer views paint over farther ones, and a mouse
 * event goes to the first view it hits. Keys and commands pass in three phases around Current,
 * which SetCurrent moves together with the selected and focused states. Execute is the modal loop,
 * which runs until EndModal sets EndState, and ExecView wraps it and restores what it changed.
 * Inserted views belong to the group, which deletes them unless Remove takes them out first.
 */
#include "framework/group.h"

#include <algorithm>

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  Options |= ofSelectable;
  EventMask = 0xFFFF;
}

TGroup::~TGroup() {
  DeleteAll();
}

void TGroup::DeleteAll() {
  // The list is emptied before the first delete and each Owner is cleared, so a view being
  // destroyed finds no half-deleted group to reach into.
  std::vector<TView*> views;
  views.swap(subviews_);
  Current = nullptr;
  for (TView* p : views) {
    p->Owner = nullptr;
    delete p;
  }
}

void TGroup::Unlock() {
  // Locks nest: only the Unlock that brings the count to 0 redraws, and one at 0 does nothing.
  if (LockCount > 0 && --LockCount == 0) DrawView();
}

void TGroup::Draw() {
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if ((*it)->State & sfVisible) (*it)->DrawView();
  }
}

void TGroup::Redraw() {
  DrawView();
}

void TGroup::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  auto handle = [this, &event](TView* p) {
    if (!p) return;
    // A disabled view still gets broadcasts; that is how a disabled button hears
    // cmCommandSetChanged and enables itself again.
    if ((p->State & sfDisabled) && (event.What & (positionalEvents | focusedEvents))) return;
    if (Phase == TPhase::phPreProcess && !(p->Options & ofPreProcess)) return;
    if (Phase == TPhase::phPostProcess && !(p->Options & ofPostProcess)) return;
    if (event.What & p->EventMask) p->HandleEvent(event);
  };
  if (event.What & focusedEvents) {
    // Subviews read Phase through Owner, so it is set before each pass and put back to phFocused
    // at the end. Once a view clears the event, the mask test in handle fails for the remaining
    // ones.
    Phase = TPhase::phPreProcess;
    ForEach(handle);
    Phase = TPhase::phFocused;
    handle(Current);
    Phase = TPhase::phPostProcess;
    ForEach(handle);
    Phase = TPhase::phFocused;
  } else {
    Phase = TPhase::phFocused;
    if (event.What & positionalEvents) {
      handle(FirstThat([&event](TView* p) { return p->ContainsMouse(event); }));
    } else {
      ForEach(handle);
    }
  }
}

void TGroup::SetState(std::uint16_t state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfActive | sfDragging)) {
    Lock();
    ForEach([state, enable](TView* p) { p->SetState(state & (sfActive | sfDragging), enable); });
    Unlock();
  }
  if ((state & sfFocused) && Current) Current->SetState(sfFocused, enable);
  if (state & sfExposed) {
    ForEach([enable](TView* p) {
      if (p->State & sfVisible) p->SetState(sfExposed, enable);
    });
  }
}

void TGroup::ChangeBounds(const TRect& bounds) {
  // Taken before SetBounds changes Size: growing from 40 by 10 to 50 by 12 gives d = (10, 2). With
  // d at zero the group only moved, and the subviews keep their bounds.
  const TPoint d = (bounds.b - bounds.a) - Size;
  SetBounds(bounds);
  if (d.x == 0 && d.y == 0) {
    DrawView();
    return;
  }
  Lock();
  ForEach([d](TView* p) {
    TRect r;
    p->CalcBounds(r, d);
    p->ChangeBounds(r);
  });
  Unlock();
}

bool TGroup::Valid(std::uint16_t command) {
  // Giving up the focus concerns Current alone; for other commands the first subview that refuses
  // decides.
  if (command == cmReleasedFocus) return !Current || Current->Valid(command);
  for (TView* p : subviews_) {
    if (!p->Valid(command)) return false;
  }
  return true;
}

void TGroup::EndModal(std::uint16_t command) {
  if (State & sfModal) {
    EndState = command;
  } else {
    TView::EndModal(command);
  }
}

std::uint16_t TGroup::Execute() {
  do {
    // 0 means still running, so command 0 cannot end the loop. When Valid refuses the result,
    // EndState is cleared and the loop goes on.
    EndState = 0;
    do {
      TEvent event;
      GetEvent(event);
      HandleEvent(event);
      if (event.What != evNothing) EventError(event);
    } while (EndState == 0);
  } while (!Valid(EndState));
  return EndState;
}

std::uint16_t TGroup::GetHelpCtx() {
  std::uint16_t h = Current ? Current->GetHelpCtx() : hcNoContext;
  if (h == hcNoContext) h = TView::GetHelpCtx();
  return h;
}

void TGroup::EventError(TEvent& event) {
  if (Owner) Owner->EventError(event);
}

void TGroup::Insert(TView* p) {
  InsertBefore(p, First());
}

void TGroup::InsertBefore(TView* p, TView* target) {
  if (!p || p->Owner || p == this || (target && target->Owner != this)) return;
  if (p->Options & ofCenterX) p->Origin.x = (Size.x - p->Size.x) / 2;
  if (p->Options & ofCenterY) p->Origin.y = (Size.y - p->Size.y) / 2;
  // The state is saved before Hide, and the view is shown again only when it is in the list and
  // has its Owner.
  const std::uint16_t saved = p->State;
  p->Hide();
  InsertView(p, target);
  if (saved & sfVisible) p->Show();
  if (saved & sfActive) p->SetState(sfActive, true);
}

void TGroup::InsertView(TView* p, TView* target) {
  p->Owner = this;
  const int at = target ? IndexOf(target) : -1;
  if (at < 0) {
    subviews_.push_back(p);
  } else {
    subviews_.insert(subviews_.begin() + at, p);
  }
}

void TGroup::RemoveView(TView* p) {
  const int at = IndexOf(p);
  if (at >= 0) subviews_.erase(subviews_.begin() + at);
}

void TGroup::Remove(TView* p) {
  if (!p || p->Owner != this) return;
  const std::uint16_t saved = p->State;
  p->Hide();
  RemoveView(p);
  p->Owner = nullptr;
  if (Current == p) Current = nullptr;
  // A view put back later shows again.
  if (saved & sfVisible) p->State |= sfVisible;
}

std::uint16_t TGroup::ExecView(TView* p) {
  if (!p) return cmCancel;
  const std::uint16_t saved_options = p->Options;
  TGroup* saved_owner = p->Owner;
  TView* saved_top = TheTopView;
  TView* saved_current = Current;
  TCommandSet saved_commands;
  GetCommands(saved_commands);
  TheTopView = p;
  p->Options &= static_cast<std::uint16_t>(~ofSelectable);
  p->SetState(sfModal, true);
  // enterSelect leaves the old view marked selected, and leaveSelect below relies on that by not
  // marking it again, so the two calls must stay a pair.
  SetCurrent(p, TSelectMode::enterSelect);
  if (!saved_owner) Insert(p);
  const std::uint16_t result = p->Execute();
  SetCurrent(saved_current, TSelectMode::leaveSelect);
  // A view that came without an owner leaves without one, and the caller still has to delete it.
  if (!saved_owner) Remove(p);
  p->SetState(sfModal, false);
  p->Options = saved_options;
  TheTopView = saved_top;
  SetCommands(saved_commands);
  return result;
}

void TGroup::FocusView(TView* p, bool enable) {
  if ((State & sfFocused) && p) p->SetState(sfFocused, enable);
}

void TGroup::SetCurrent(TView* p, TSelectMode mode) {
  if (Current == p) return;
  Lock();
  // The old view loses the focus before the new one gains it. Between two plain buttons the
  // release broadcast therefore comes first and the grab last, which leaves the bfDefault button
  // without AmDefault.
  FocusView(Current, false);
  if (mode != TSelectMode::enterSelect && Current) Current->SetState(sfSelected, false);
  if (mode != TSelectMode::leaveSelect && p) p->SetState(sfSelected, true);
  FocusView(p, true);
  Current = p;
  Unlock();
}

void TGroup::ResetCurrent() {
  SetCurrent(
      FirstThat([](TView* p) { return (p->State & sfVisible) && (p->Options & ofSelectable); }),
      TSelectMode::normalSelect);
}

void TGroup::SelectNext(bool forwards) {
  if (subviews_.empty()) return;
  const int n = static_cast<int>(subviews_.size());
  int i = Current ? IndexOf(Current) : 0;
  for (int k = 0; k < n; ++k) {
    // Adding n - 1 steps back without going negative: with n = 3, index 0 goes to 2.
    i = forwards ? (i + 1) % n : (i + n - 1) % n;
    TView* p = subviews_[static_cast<std::size_t>(i)];
    if ((p->State & sfVisible) && (p->Options & ofSelectable) && !(p->State & sfDisabled)) {
      p->Select();
      return;
    }
  }
}

void TGroup::ForEach(const std::function<void(TView*)>& f) {
  // The copy lets f insert or remove views during the walk; a view inserted meanwhile is not
  // visited.
  const std::vector<TView*> views = subviews_;
  for (TView* p : views) {
    // A view an earlier call removed (or deleted) is skipped.
    if (IndexOf(p) >= 0) f(p);
  }
}

TView* TGroup::FirstThat(const std::function<bool(TView*)>& test) const {
  for (TView* p : subviews_) {
    if (test(p)) return p;
  }
  return nullptr;
}

int TGroup::IndexOf(const TView* p) const {
  // Only addresses are compared, so ForEach can ask about a view that is already deleted.
  const auto it = std::find(subviews_.begin(), subviews_.end(), p);
  return it == subviews_.end() ? -1 : static_cast<int>(it - subviews_.begin());
}
