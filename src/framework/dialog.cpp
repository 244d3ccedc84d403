/*
 * Turns Esc into a queued cmCancel and Enter into a cmDefault broadcast, which a button holding
 * AmDefault takes as a press. The four closing commands end the dialog through EndModal, but only
 * while it is modal; otherwise they stay uncleared.
 */
#include "framework/dialog.h"

TDialog::TDialog(const TRect& bounds, const ByteString& title)
    : TWindow(bounds, title, wnNoNumber) {
  GrowMode = 0;
  Flags = wfMove | wfClose;
  Palette = dpGrayDialog;
}

TPalette TDialog::GetPalette() const {
  return DialogPalette(Palette);
}

void TDialog::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  // The base class goes first, so a view inside that clears Esc or Enter keeps the key for itself.
  if (event.What == evKeyDown) {
    if (event.KeyDown.KeyCode == kbEsc) {
      event.What = evCommand;
      event.Message.Command = cmCancel;
      event.Message.InfoPtr = nullptr;
      PutEvent(event);
      ClearEvent(event);
    } else if (event.KeyDown.KeyCode == kbEnter) {
      event.What = evBroadcast;
      event.Message.Command = cmDefault;
      event.Message.InfoPtr = nullptr;
      PutEvent(event);
      ClearEvent(event);
    }
  } else if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        if (State & sfModal) {
          EndModal(event.Message.Command);
          ClearEvent(event);
        }
        break;
      default:
        break;
    }
  }
}

bool TDialog::Valid(std::uint16_t command) {
  // Cancel is accepted without asking the base class, so no refusal there can hold the dialog
  // open.
  return command == cmCancel || TWindow::Valid(command);
}
