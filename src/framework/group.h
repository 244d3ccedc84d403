// A view made of views. The group owns its subviews: deleting it deletes them. Subviews are kept
// in Z order, front first; insertion puts a view in front of all.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/view.h"

enum class TPhase { phFocused, phPreProcess, phPostProcess };
enum class TSelectMode { normalSelect, enterSelect, leaveSelect };

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  ~TGroup() override;

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t state, bool enable) override;
  void ChangeBounds(const TRect& bounds) override;
  bool Valid(std::uint16_t command) override;
  void EndModal(std::uint16_t command) override;
  std::uint16_t Execute() override;
  std::uint16_t GetHelpCtx() override;
  virtual void EventError(TEvent& event);

  // Inserts in front of all (null is ignored, as is a view another group owns).
  void Insert(TView* p);
  // Inserts just in front of target (null target: behind all).
  void InsertBefore(TView* p, TView* target);
  // Hides p and takes it out of the group without deleting it.
  void Remove(TView* p);
  // Runs p as a modal view until it ends with EndModal; p is inserted for the time if unowned.
  std::uint16_t ExecView(TView* p);

  TView* Current = nullptr;
  void SetCurrent(TView* p, TSelectMode mode);
  void ResetCurrent();
  void SelectNext(bool forwards);
  // The front-most subview, or null.
  TView* First() const { return subviews_.empty() ? nullptr : subviews_.front(); }
  // Calls f for every subview, front to back (safe against f removing the view it is given).
  void ForEach(const std::function<void(TView*)>& f);
  TView* FirstThat(const std::function<bool(TView*)>& test) const;
  // Subviews front to back.
  const std::vector<TView*>& Subviews() const { return subviews_; }
  int IndexOf(const TView* p) const;
  // Draws the whole group again.
  void Redraw();
  // Deletes every subview without drawing.
  void DeleteAll();
  // While locked, nothing in the group is drawn; the last Unlock draws the group.
  void Lock() { ++LockCount; }
  void Unlock();

  TPhase Phase = TPhase::phFocused;
  std::uint16_t EndState = 0;
  int LockCount = 0;

  // A view scrolled its rows up by n (down for a negative n): on the top group, a hint for
  // sending the screen.
  virtual void ScreenRowsMoved(int n) { (void)n; }

 protected:
  // The screen this group stands for, when it is the top of the view tree: its cells (width x
  // height, as large as the group) or null. A write marks columns [from, to) of a row changed.
  virtual console::Cell* ScreenCells() { return nullptr; }
  // Beside the cells, which image each one shows (0: text), or null when the screen has none.
  virtual std::uint16_t* ScreenMarks() { return nullptr; }
  virtual void ScreenChanged(int row, int from, int to) {
    (void)row;
    (void)from;
    (void)to;
  }

 private:
  friend class TView;
  void InsertView(TView* p, TView* target);
  void RemoveView(TView* p);
  void FocusView(TView* p, bool enable);
  std::vector<TView*> subviews_;
};
