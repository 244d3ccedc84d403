/*
 * Brackets the viewer's run between a snapshot of the console and its return. The cells and cursor
 * position go into globals when the base TViewerScreen is built, and only then does start_driver
 * run and the argument decide between a message and a picture window. Idle and IdleWaitMs read the
 * same CreditClock, so drawing and waiting agree. The destructor shuts the driver down, updates
 * the cursor position if the driver reports one, and hands the screen back.
 */
#include "viewer/viewer_app.h"

#include <algorithm>

#include "framework/message_box.h"
#include "framework/status_line.h"
#include "support/platform.h"
#include "viewer/credits.h"
#include "viewer/markup.h"
#include "viewer/picture_window.h"

int StartX = 1;
int StartY = 1;
std::unique_ptr<std::vector<console::Cell>> ScreenSave;
std::int32_t (*CreditClock)() = ClockMs;

ByteString NotFoundText(const ByteString& name) {
  ByteString text("\x03[");
  text += name;
  text += std::string_view("] is not found :-(");
  return text;
}

TViewerScreen::TViewerScreen(console::Console& console) : console_(console) {
  StartX = console.ConsoleCol();
  StartY = console.ConsoleRow();
  ScreenSave = std::make_unique<std::vector<console::Cell>>(
      console.ConsoleSaveRect(console.ConsoleWindow()));
}

TViewerScreen::~TViewerScreen() {
  GiveScreenBack();
}

void TViewerScreen::GiveScreenBack() {
  // ~TViewerApp gets here first and ~TViewerScreen again; the second call must not repeat the
  // banner. The base call does the work when the application's constructor throws.
  if (given_back_) return;
  given_back_ = true;
  if (ScreenSave) {
    console_.ConsoleRestoreRect(console_.ConsoleWindow(), *ScreenSave);
    ScreenSave.reset();
  }
  // After the restore, because the banner is written from this position.
  console_.ConsoleGoto(StartX, StartY);
  ByteString banner("~0A~");
  banner += CreditText(1);
  banner += std::string_view("\r\n");
  WriteColourMarkup(console_, banner);
}

TViewerApp::TViewerApp(const std::function<console::TerminalDriver&()>& start_driver,
                       console::Console& console, const ByteString& argument)
    : TViewerScreen(console),
      TApplication(start_driver(), TProgInit{&TViewerApp::InitStatusLine, nullptr, nullptr}) {
  // Over the whole screen but the top row: the side and bottom frame lines lie just off it.
  TRect r = GetExtent();
  r.Grow(1, -1);
  // On 80x25, (0,0)-(80,25) becomes (-1,1)-(81,24), then the bottom moves to 26.
  r.b.y += 2;
  if (argument.empty()) {
    MessageBox(ByteString(kUsageText), mfInformation | mfOKButton);
    return;
  }
  if (!FileExists(argument)) {
    MessageBox(NotFoundText(argument), mfError | mfOKButton);
    return;
  }
  Insert(new TPictureWindow(r, argument));
  shows_picture_ = true;
}

TViewerApp::~TViewerApp() {
  Driver().Shutdown();
  // Back from a stop: the shell wrote meanwhile, so its cursor and screen are what to give back.
  if (int col, row; Driver().MainCursor(col, row)) {
    // Clamped to the console: column 100 on a width of 80 gives 80.
    StartX = std::min(col, console_.Width());
    StartY = std::min(row, console_.Height());
    console_.ForgetMainScreen();
  }
  GiveScreenBack();
}

void TViewerApp::Idle() {
  if (MenuBar != nullptr) {
    RotateCredits(CreditClock, [](int x, const ByteString& text, std::uint8_t colour) {
      MenuBar->WriteStr(x, 0, text.view(), colour);
    });
  }
  TApplication::Idle();
}

int TViewerApp::IdleWaitMs() const {
  if (MenuBar == nullptr) return TApplication::IdleWaitMs();
  // A millisecond late rather than early, so the wake-up finds the frame due.
  return CreditDueInMs(CreditClock()) + 1;
}

TStatusLine* TViewerApp::InitStatusLine(TRect r) {
  // One row high: with a bottom of 25, the top becomes 24.
  r.a.y = r.b.y - 1;
  return new TStatusLine(r,
                         new TStatusDef(0, 0xFFFF, new TStatusItem(ByteString(), kbEsc, cmQuit)));
}
