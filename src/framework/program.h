// The program: the top group, which owns the screen buffer, the desktop, the status line and the
// menu bar, and runs the event loop over a terminal driver.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "console/input_event.h"
#include "console/terminal_driver.h"
#include "framework/desktop.h"
#include "framework/group.h"
#include "framework/menu_bar.h"
#include "framework/status_line.h"

// The factories of the program's three parts; null means the program's own default. A derived
// application passes its own, since a base constructor cannot call a derived override.
struct TProgInit {
  TStatusLine* (*CreateStatusLine)(TRect) = nullptr;
  TMenuBar* (*CreateMenuBar)(TRect) = nullptr;
  TDeskTop* (*CreateDeskTop)(TRect) = nullptr;
};

class TProgram : public TGroup {
 public:
  TProgram(console::TerminalDriver& driver, const TProgInit& init);
  explicit TProgram(console::TerminalDriver& driver) : TProgram(driver, TProgInit{}) {}
  // Deletes every view, then gives the terminal back (driver.Shutdown()).
  ~TProgram() override;

  void HandleEvent(TEvent& event) override;
  void GetEvent(TEvent& event) override;
  void PutEvent(const TEvent& event) override;
  TPalette GetPalette() const override;
  // The framework's own idle work: the status line follows the help context and views hear of
  // changes to the command set. Called whenever no event waits, in modal loops too.
  virtual void Idle();
  // How long the idle work may wait before it must run again, in milliseconds (1 to
  // kMaxIdleWaitMs): input wakes the loop sooner. Work that is due only now and then says so, so
  // an idle program wakes only when there is something to do.
  virtual int IdleWaitMs() const { return kIdleWaitMs; }
  virtual void Run();
  virtual void InitScreen();

  static TStatusLine* InitStatusLine(TRect r);
  static TMenuBar* InitMenuBar(TRect r);
  static TDeskTop* InitDeskTop(TRect r);

  // Sends the screen buffer to the terminal (only when something changed).
  void FlushScreen();
  // The screen as the program last drew it.
  const std::vector<console::Cell>& Screen() const { return screen_; }
  int ScreenWidth() const { return Size.x; }
  console::TerminalDriver& Driver() { return driver_; }

  // Images over the screen's cells, where the terminal draws them (Driver().GraphicsCaps()). A
  // view takes a mark, writes the cells its image covers with it (TView::WriteImage) and says
  // what the image shows there: placement's cell rectangle in screen coordinates, the source and
  // the source pixel at its top-left. The image shows only in the cells still marked when the
  // screen is sent, so whatever is drawn over it (a window, a shadow) stays text.
  std::uint16_t NewImageMark();
  void SetImage(std::uint16_t mark, console::ImagePlacement placement);
  void ClearImage(std::uint16_t mark);

  static TProgram* Application;
  static TDeskTop* DeskTop;
  static TStatusLine* StatusLine;
  static TMenuBar* MenuBar;
  static int AppPalette;

  // Milliseconds the loop waits for input before it runs the idle work again, unless the idle
  // work says otherwise, and the longest it may say.
  static constexpr int kIdleWaitMs = 40;
  static constexpr int kMaxIdleWaitMs = 1000;
  // A stream of input that never pauses is still drawn this often.
  static constexpr std::uint32_t kMaxDrawDelayMs = 50;
  // Two clicks at most this far apart make a double click.
  static constexpr std::uint32_t kDoubleClickMs = 400;
  // A held button repeats (evMouseAuto) after this delay, then at this pace.
  static constexpr std::uint32_t kAutoDelayMs = 400;
  static constexpr std::uint32_t kAutoRepeatMs = 50;

 protected:
  console::Cell* ScreenCells() override { return screen_.data(); }
  std::uint16_t* ScreenMarks() override { return marks_.data(); }
  void ScreenChanged(int row, int from, int to) override;
  void ScreenRowsMoved(int n) override { rows_moved_ += n; }

 private:
  bool Translate(const console::InputEvent& in, TEvent& out);
  void Resize(int width, int height);
  void FindCursor(bool& visible, int& x, int& y);
  // The images as the marks left them, for the driver.
  std::vector<console::ImagePlacement> VisibleImages() const;

  console::TerminalDriver& driver_;
  std::vector<console::Cell> screen_;
  std::vector<std::uint16_t> marks_;
  struct Image {
    std::uint16_t mark;
    console::ImagePlacement placement;
  };
  std::vector<Image> images_;
  std::uint16_t next_mark_ = 1;
  bool images_sent_ = false;
  // What of each row changed since the screen was last shown.
  std::vector<console::RowDamage> damage_;
  bool screen_dirty_ = true;
  std::uint32_t last_flush_ = 0;
  int rows_moved_ = 0;
  bool cursor_shown_ = false;
  int cursor_x_ = -1, cursor_y_ = -1;
  TEvent pending_;
  std::deque<console::InputEvent> input_;
  // Mouse state for double clicks and auto-repeat.
  std::uint8_t buttons_ = 0;
  TPoint mouse_where_;
  TPoint last_down_where_;
  std::uint8_t last_down_buttons_ = 0;
  std::uint32_t last_down_when_ = 0;
  bool last_was_double_ = false;
  std::uint32_t next_auto_ = 0;
};

class TApplication : public TProgram {
 public:
  TApplication(console::TerminalDriver& driver, const TProgInit& init) : TProgram(driver, init) {}
  explicit TApplication(console::TerminalDriver& driver) : TProgram(driver) {}
};
