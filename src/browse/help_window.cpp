/*
 * Shows the key list in a modal dialog sized from the text itself. HelpText is the single source:
 * ShowHelp counts its lines to set the height, and the text view splits it again while drawing, so
 * a line added there needs no change elsewhere as long as the screen has room.
 */
#include "browse/help_window.h"

#include <algorithm>

#include "framework/button.h"
#include "framework/dialog.h"
#include "framework/draw_buffer.h"
#include "framework/program.h"

namespace browse {

std::string_view HelpText() {
  return "List (12 rows or more on a 25-line screen)\n"
         " Up Down PgUp PgDn Home End j k g G  move\n"
         " Enter Right l  open a folder or pack, show a file\n"
         " Backspace Left h  up one level\n"
         " /  filter by name (Enter keeps, Esc clears)\n"
         " P  play the file    F1 ?  this help\n"
         " t  thumbnail grid   m  pictures as pixels or cells\n"
         " z  room to the preview and info, or to the list\n"
         " Esc q  clear the filter, go up, quit\n"
         " Mouse: click, double-click opens, wheel scrolls\n"
         "Full view\n"
         " arrows h j k l  PgUp PgDn Space b  Home End g G\n"
         " d u  half a screen   Ctrl-F Ctrl-B  a screen\n"
         " n p  next, previous picture in the list\n"
         " i  iCE on/off   m  pixels or cells   Esc q  back\n"
         "Thumbnail grid\n"
         " arrows h j k l PgUp PgDn Home End  Enter  full view\n"
         "Play\n"
         " + - or arrows  pace    Space  pause\n"
         " End  skip to the end   i  iCE   Esc q  back";
}

namespace {

// The help lines in the dialog's text colour (longer than a ByteString holds, so not a
// TStaticText).
class HelpTextView : public TView {
 public:
  explicit HelpTextView(const TRect& bounds) : TView(bounds) {}
  TPalette GetPalette() const override {
    static const std::uint8_t kPalette[] = {6};
    return TPalette(kPalette, 1);
  }
  void Draw() override {
    const std::uint8_t colour = static_cast<std::uint8_t>(GetColor(1));
    std::string_view text = HelpText();
    TDrawBuffer buf;
    for (int y = 0; y < Size.y; ++y) {
      buf.MoveChar(0, ' ', colour, Size.x);
      // The last line has no newline, so find gives npos and the min turns that into the rest of
      // the text. The same care in remove_prefix leaves an empty view, and the rows after it come
      // out blank.
      const std::size_t end = std::min(text.find('\n'), text.size());
      buf.MoveStr(0, text.substr(0, end), colour);
      text.remove_prefix(std::min(text.size(), end + 1));
      WriteLine(0, y, Size.x, 1, buf);
    }
  }
};

}  // namespace

void ShowHelp() {
  TProgram* app = TProgram::Application;
  if (app == nullptr) return;
  // One more than the newlines, since the last line ends without one.
  const int lines = static_cast<int>(std::count(HelpText().begin(), HelpText().end(), '\n')) + 1;
  const int w = std::min(56, app->Size.x);
  // The 5 extra rows are two for the frame, two for the button and one blank: 20 lines of text
  // make a dialog of 25 rows. On a smaller screen the lowest lines are cut off.
  const int h = std::min(lines + 5, app->Size.y);
  auto* d = new TDialog(TRect(0, 0, w, h), "Keys");
  d->Insert(new HelpTextView(TRect(2, 1, w - 2, h - 3)));
  d->Insert(new TButton(TRect(w / 2 - 5, h - 3, w / 2 + 5, h - 1), "~O~K", cmOK, bfDefault));
  d->SelectNext(false);
  // Centres the dialog. Adding w and h to the rounded corner keeps its size exact: 56 columns on a
  // screen of 80 run from 12 to 68.
  d->Locate(TRect((app->Size.x - w) / 2, (app->Size.y - h) / 2, (app->Size.x - w) / 2 + w,
                  (app->Size.y - h) / 2 + h));
  app->ExecView(d);
  // ExecView returns once the dialog is closed, and the dialog created above is released here.
  TView::Destroy(d);
}

}  // namespace browse
