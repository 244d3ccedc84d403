// The frame of a window: border, title, close and zoom icons, number; it also starts moving,
// resizing, closing and zooming by mouse.
#pragma once

#include "framework/view.h"

class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t state, bool enable) override;
  TPalette GetPalette() const override;
};
