// The desktop's background pattern.
#pragma once

#include "framework/view.h"

// Pattern is public and read at each Draw, so a change shows on the next redraw.
class TBackground : public TView {
 public:
  TBackground(const TRect& bounds, std::uint8_t pattern);
  void Draw() override;
  TPalette GetPalette() const override;
  std::uint8_t Pattern;
};
