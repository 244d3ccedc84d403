// A push button with a shadow: pressed by the mouse, by Space while focused, by its ~shortcut~
// letter, or by Enter when it is the default.
#pragma once

#include "framework/view.h"
#include "support/bytestring.h"

class TButton : public TView {
 public:
  TButton(const TRect& bounds, const ByteString& title, std::uint16_t command, std::uint8_t flags);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t state, bool enable) override;
  TPalette GetPalette() const override;
  virtual void Press();
  void DrawState(bool down);
  void MakeDefault(bool enable);

  ByteString Title;
  std::uint16_t Command;
  std::uint8_t Flags;
  bool AmDefault;
};
