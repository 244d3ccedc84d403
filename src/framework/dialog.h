// A dialog: a gray window without number that ends modally on OK, Cancel, Yes or No; Esc
// cancels and Enter presses the default button.
#pragma once

#include "framework/window.h"

class TDialog : public TWindow {
 public:
  TDialog(const TRect& bounds, const ByteString& title);
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  bool Valid(std::uint16_t command) override;
};
