// A view that shows part of something larger: Delta is the offset shown at its top-left, Limit
// the size of the whole; its scroll bars move the offset.
#pragma once

#include "framework/scroll_bar.h"
#include "framework/view.h"

class TScroller : public TView {
 public:
  TScroller(const TRect& bounds, TScrollBar* h_scroll_bar, TScrollBar* v_scroll_bar);

  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t state, bool enable) override;
  void ChangeBounds(const TRect& bounds) override;
  TPalette GetPalette() const override;
  // Takes the bars' values as the offset and redraws when it changed.
  virtual void ScrollDraw();

  void ScrollTo(int x, int y);
  // Bars' ranges 0 .. max(0, limit - size), page step size - 1; arrow steps stay.
  void SetLimit(int x, int y);

  TPoint Delta;
  TPoint Limit;
  TScrollBar* HScrollBar;
  TScrollBar* VScrollBar;

 protected:
  int DrawLock = 0;
  bool DrawFlag = false;

 private:
  void CheckDraw();
  void ShowSBar(TScrollBar* bar);
};
