// quire: shows an ANSI art file in a scrolling window until Esc, then puts the screen back.
#include "console/console.h"
#include "console/terminal_driver.h"
#include "console/tty_driver.h"
#include "profile.h"
#include "support/platform.h"
#include "support/terminate.h"
#include "viewer/viewer_app.h"

int main(int argc, char** argv) {
  InstallFaultHandlers();
  console::Console& console =
      console::StartConsole(0, {profile::kBreakChecking, profile::kBellNeedsDesktop});
  {
    TViewerApp app(console::StartTerminalDriver, console, FirstArgument(argc, argv));
    if (app.ShowsPicture()) app.Run();
  }
  Halt(0);
}
