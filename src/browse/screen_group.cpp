#include "browse/screen_group.h"

#include <utility>

#include "browse/help_window.h"
#include "browse/list_view.h"
#include "framework/constants.h"
#include "framework/draw_buffer.h"

namespace browse {

ScreenGroup::ScreenGroup(const TRect& bounds, bool ice, std::function<void(bool)> set_ice)
    : TGroup(bounds), ice_(ice), set_ice_(std::move(set_ice)) {
  // The whole screen, whatever size the terminal takes while the mode runs.
  GrowMode = gfGrowHiX | gfGrowHiY;
  if (set_ice_) set_ice_(ice_);
}

void ScreenGroup::ChooseIce(bool on) {
  ice_ = on;
  if (set_ice_) set_ice_(ice_);
  IceChosen(on);
  DrawView();  // the footer names the mode
}

bool ScreenGroup::Key(std::uint16_t key_code) {
  const std::uint8_t ch = key_code & 0xFF;
  if (ch == 'i' || ch == 'I') {
    ChooseIce(!ice_);
    return true;
  }
  if (ch == '?') {
    ShowHelp();
    return true;
  }
  return ModeKey(key_code);
}

void ScreenGroup::HandleEvent(TEvent& event) {
  if (event.What == evCommand && event.Message.Command == cmHelp) {
    ShowHelp();
    ClearEvent(event);
    return;
  }
  if (event.What == evKeyDown) {
    const std::uint16_t key = event.KeyDown.KeyCode;
    if (key == kbEsc || (key & 0xFF) == 'q' || (key & 0xFF) == 'Q') {
      EndModal(cmCancel);
      ClearEvent(event);
      return;
    }
    if (Key(key)) {
      ClearEvent(event);
      return;
    }
  }
  TGroup::HandleEvent(event);
}

void DrawFooter(TView& footer, const std::string& text, const std::string& keys, int y) {
  const int width = footer.Size.x;
  TDrawBuffer buf;
  buf.MoveChar(0, ' ', 0x70, width);
  buf.MoveStr(0, text, 0x70);
  const int at = width - CStrLen(keys);
  if (at > static_cast<int>(text.size())) buf.MoveCStr(at, keys, 0x7470);
  footer.WriteLine(0, y, width, 1, buf);
}

}  // namespace browse
