// A framed, titled window that can be moved, resized, zoomed and closed.
#pragma once

#include "framework/frame.h"
#include "framework/group.h"
#include "framework/scroll_bar.h"
#include "support/bytestring.h"

class TWindow : public TGroup {
 public:
  // At most 80 characters of the title are kept.
  TWindow(const TRect& bounds, const ByteString& title, int number);

  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t state, bool enable) override;
  TPalette GetPalette() const override;
  void SizeLimits(TPoint& min, TPoint& max) override;
  virtual void Close();
  virtual void Zoom();
  virtual const ByteString& GetTitle() const { return Title; }
  virtual TFrame* InitFrame(const TRect& bounds);

  // A bar on the frame, inserted into the window: horizontal (2, h-1, w-2, h), vertical
  // (w-1, 1, w, h-1); sbHandleKeyboard makes it take keys after the focused view.
  TScrollBar* StandardScrollBar(std::uint16_t options);

  std::uint8_t Flags = wfMove | wfGrow | wfClose | wfZoom;
  TRect ZoomRect;
  int Number;
  int Palette = wpBlueWindow;
  TFrame* Frame = nullptr;
  ByteString Title;

  static constexpr TPoint MinWinSize{16, 6};
};
