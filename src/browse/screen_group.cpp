#include "browse/screen_group.h"

#include "browse/help_window.h"
#include "browse/list_view.h"
#include "framework/constants.h"

namespace browse {

void TScreenGroup::HandleEvent(TEvent& event) {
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

}  // namespace browse
