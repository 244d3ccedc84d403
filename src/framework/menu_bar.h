// The menu bar on the top row. Ours has no menus: it shows a bar of blanks, and programs may
// write into it.
#pragma once

#include "framework/view.h"

class TMenuBar : public TView {
 public:
  explicit TMenuBar(const TRect& bounds);
  void Draw() override;
  TPalette GetPalette() const override;
};
