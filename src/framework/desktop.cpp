/*
 * Builds the group that windows live in, puts a background in it, and steps through the windows on
 * cmNext and cmPrev.
 */
#include "framework/desktop.h"

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  Background = InitBackground(GetExtent());
  Insert(Background);
}

TBackground* TDeskTop::InitBackground(const TRect& bounds) {
  return new TBackground(bounds, DefaultBkgrnd);
}

void TDeskTop::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmNext:
      if (Valid(cmReleasedFocus)) SelectNext(false);
      ClearEvent(event);
      break;
    case cmPrev:
      // Placing the current window directly before the background puts it behind the other
      // windows.
      if (Valid(cmReleasedFocus) && Current) Current->PutInFrontOf(Background);
      ClearEvent(event);
      break;
    default:
      break;
  }
}
