/*
 * Builds a dialog with a text and up to four buttons, runs it modally and returns the command that
 * ended it. MessageBox works out a centred 40 by 9 rectangle and hands on to MessageBoxRect, which
 * takes the title from the low two bits of options and the buttons from bits 8 to 11.
 */
#include "framework/message_box.h"

#include <vector>

#include "framework/button.h"
#include "framework/dialog.h"
#include "framework/program.h"
#include "framework/static_text.h"

std::uint16_t MessageBox(const ByteString& text, std::uint16_t options) {
  TPoint desk{80, 23};
  if (TProgram::DeskTop) {
    desk = TProgram::DeskTop->Size;
  } else if (TProgram::Application) {
    desk = TProgram::Application->Size;
  }
  TRect r(0, 0, 40, 9);
  r.Move((desk.x - 40) / 2, (desk.y - 9) / 2);
  return MessageBoxRect(r, text, options);
}

std::uint16_t MessageBoxRect(const TRect& bounds, const ByteString& text, std::uint16_t options) {
  static const char* const kTitles[] = {"Warning", "Error", "Information", "Confirm"};
  static const char* const kNames[] = {"~Y~es", "~N~o", "O~K~", "Cancel"};
  static constexpr std::uint16_t kCommands[] = {cmYes, cmNo, cmOK, cmCancel};
  if (!TProgram::Application) return cmCancel;

  auto* dialog = new TDialog(bounds, kTitles[options & 3]);
  dialog->Insert(new TStaticText(TRect(3, 2, dialog->Size.x - 2, dialog->Size.y - 3), text));
  std::vector<TButton*> buttons;
  int x = -2;
  for (int i = 0; i < 4; ++i) {
    if (options & (0x0100 << i)) {
      auto* b = new TButton(TRect(0, 0, 10, 2), kNames[i], kCommands[i], bfNormal);
      x += b->Size.x + 2;
      buttons.push_back(b);
    }
  }
  // Starting the sum at -2 leaves gaps only between buttons: two of width 10 sum to 22, so a
  // 40-wide dialog puts the first at column 9.
  x = (dialog->Size.x - x) / 2;
  for (TButton* b : buttons) {
    dialog->Insert(b);
    b->MoveTo(x, dialog->Size.y - 3);
    x += b->Size.x + 2;
  }
  if (!buttons.empty()) buttons.front()->Select();
  const std::uint16_t result = TProgram::Application->ExecView(dialog);
  delete dialog;
  return result;
}
