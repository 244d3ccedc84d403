// A scroll bar: a value in a range, moved by its arrows, page areas and thumb with the mouse, by
// the wheel and (with sbHandleKeyboard) by keys. A change is broadcast to the owner as
// cmScrollBarChanged.
#pragma once

#include "framework/view.h"

class TScrollBar : public TView {
 public:
  explicit TScrollBar(const TRect& bounds);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  virtual void ScrollDraw();
  virtual int ScrollStep(int part);

  void SetParams(int value, int min, int max, int pg_step, int ar_step);
  void SetValue(int value);

  // The thumb's position along the bar (1 .. length-2).
  int GetPos() const;
  // The bar's length, at least 3.
  int GetSize() const;

  int Value = 0;
  int MinVal = 0;
  int MaxVal = 0;
  int PgStep = 1;
  int ArStep = 1;
  // Glyphs: back arrow, forward arrow, page area, thumb, page area of an empty range.
  std::uint8_t Chars[5];

 private:
  void DrawPos(int pos);
  int GetPartCode(TPoint mouse, int pos) const;
};
