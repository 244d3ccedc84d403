// The full view: one picture over the whole screen but the bottom row, which names the entry,
// the position and the keys. Runs modally until Esc or q; n and p walk the folder's pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "browse/canvas_view.h"
#include "browse/screen_group.h"

namespace browse {

class FullView : public ScreenGroup {
 public:
  // set_ice is called with the picture's iCE mode whenever it changes (and at the start): the
  // terminal shows attribute bit 7 as a bright background then, as a blink otherwise.
  // step_piece, when given, is asked for the folder's next (+1) or previous (-1) piece on n and
  // p, and answers through Show.
  // pixels: the picture as an image where the terminal draws one; m toggles it and tells
  // set_pixels, so the choice outlives the view.
  FullView(const TRect& bounds, std::shared_ptr<const formats::Canvas> canvas, std::string title,
           std::function<void(bool)> set_ice, std::function<void(int)> step_piece = {},
           bool pixels = false, std::function<void(bool)> set_pixels = {});

  void HandleEvent(TEvent& event) override;
  void ChangeBounds(const TRect& bounds) override;

  // The pager's keys, as a pure step: true when the key is one of them (moved or not).
  bool ModeKey(std::uint16_t key_code) override;
  CanvasView* Picture() const { return picture_; }
  // Shows another piece from its top-left, in its own iCE mode.
  void Show(std::shared_ptr<const formats::Canvas> canvas, std::string title);

 private:
  class Footer;
  void Changed();
  void IceChosen(bool on) override;

  CanvasView* picture_;
  Footer* footer_;
  std::string title_;
  std::function<void(int)> step_piece_;
  bool pixels_;
  std::function<void(bool)> set_pixels_;
};

}  // namespace browse
