// The viewer's application: keeps the screen and the cursor it finds, shows the picture window
// (or a start-up message), rotates the credits while idle, and on the way out puts the screen
// and the cursor back and writes the banner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/console.h"
#include "console/terminal_driver.h"
#include "framework/program.h"
#include "support/bytestring.h"

// The cursor's column and row when the program started, 1-based in the console's window. As
// wide as any terminal's size.
extern int StartX;
extern int StartY;
// The screen as it was at start; null once it has been put back.
extern std::unique_ptr<std::vector<console::Cell>> ScreenSave;
// The clock the credits are paced by (ClockMs; tests hand in their own).
extern std::int32_t (*CreditClock)();

inline constexpr const char* kUsageText = "\x03usage: quire.exe <filename.ans>";

// What happens before the framework starts and after it has gone: the first base of the
// application, so it is built before the framework's part and destroyed after it.
class TViewerScreen {
 protected:
  explicit TViewerScreen(console::Console& console);
  // Gives the screen back unless GiveScreenBack already has.
  ~TViewerScreen();
  // Puts the saved screen back, the cursor where it was, and writes the banner; once.
  void GiveScreenBack();
  TViewerScreen(const TViewerScreen&) = delete;
  TViewerScreen& operator=(const TViewerScreen&) = delete;

  console::Console& console_;

 private:
  bool given_back_ = false;
};

class TViewerApp : private TViewerScreen, public TApplication {
 public:
  // Saves the screen, then starts the driver and the framework on it, and opens the picture
  // window for argument (the program's first argument) or shows why it cannot. The driver is
  // started only once the screen is saved, so the terminal's saved state is the shell's own
  // (its cursor visible, its mouse off).
  TViewerApp(const std::function<console::TerminalDriver&()>& start_driver,
             console::Console& console, const ByteString& argument);
  // Gives the terminal back (the driver's modes, then the screen and the banner) before the
  // framework takes the views apart, so the shell never waits for a tall picture to be freed.
  ~TViewerApp() override;

  // The credits, then the framework's own idle work.
  void Idle() override;
  // Until the next credits frame.
  int IdleWaitMs() const override;
  // A status line on the bottom row whose only item, without text, binds Esc to quit.
  static TStatusLine* InitStatusLine(TRect r);

  // Whether a picture window is open (false after a start-up message): then the event loop runs.
  bool ShowsPicture() const { return shows_picture_; }

 private:
  bool shows_picture_ = false;
};

// The not-found message for name, at most 255 bytes.
ByteString NotFoundText(const ByteString& name);
