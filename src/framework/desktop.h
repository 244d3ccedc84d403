// The desktop: the group windows live in, over a background.
#pragma once

#include "framework/background.h"
#include "framework/group.h"

class TDeskTop : public TGroup {
 public:
  explicit TDeskTop(const TRect& bounds);
  void HandleEvent(TEvent& event) override;
  virtual TBackground* InitBackground(const TRect& bounds);
  TBackground* Background = nullptr;
  static constexpr std::uint8_t DefaultBkgrnd = 0xB0;
};
