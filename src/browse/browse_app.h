// quire-browse's application: the list of a folder or pack, the preview of the selected entry
// and its info panel, tiled over the screen; the full view, play and help run modally over them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/list_model.h"
#include "console/console.h"
#include "console/terminal_driver.h"
#include "formats/canvas.h"
#include "framework/program.h"
#include "framework/window.h"

namespace browse {

class TCanvasView;
class TFullView;
class TInfoPanel;
class TListView;
class TPlayView;

// The screen as the shell left it, saved before the framework starts (the terminal's alternate
// screen) and put back, with the cursor, after the framework has gone.
class TBrowseScreen {
 protected:
  explicit TBrowseScreen(console::Console& console);
  ~TBrowseScreen();
  TBrowseScreen(const TBrowseScreen&) = delete;
  TBrowseScreen& operator=(const TBrowseScreen&) = delete;
  // The shell wrote on its screen while the program was stopped: give back that screen as it is
  // and the cursor where the shell left it (1-based), not what was saved at the start.
  void FollowShell(int col, int row);

 private:
  console::Console& console_;
  std::vector<console::Cell> saved_;
  int col_, row_;
};

// Where the three windows go on a desktop of this size: the preview (80 columns of art and its
// frame) beside the list when the list still gets room for its SAUCE columns, else below it.
// The list shows at least 12 entries wherever the desktop has 23 rows, unless the preview and
// the info panel get the room (the z key): then the list has its share, 2/5 of the rows.
struct BrowseLayout {
  TRect list, preview, info;
  static constexpr int kSideBySide = 140;  // columns
  static BrowseLayout For(TPoint desktop, bool roomy_preview = false);
};

class TBrowseApp : private TBrowseScreen, public TApplication {
 public:
  // model is open already (the program checked the path before touching the terminal); baud is
  // play's first pace (0: unpaced). A model whose selection is a file opens its full view
  // first.
  TBrowseApp(const std::function<console::TerminalDriver&()>& start_driver,
             console::Console& console, ListModel& model, bool show_file, std::uint32_t baud);
  ~TBrowseApp() override;

  void HandleEvent(TEvent& event) override;
  void ChangeBounds(const TRect& bounds) override;
  void Idle() override;
  // Play draws what falls due on every pass; otherwise nothing moves until input comes.
  int IdleWaitMs() const override;

  static TStatusLine* InitStatusLine(TRect r);
  static TDeskTop* InitDeskTop(TRect r);

 private:
  void Layout();
  void LevelChanged();
  void SelectionChanged();
  void Open();
  void ShowFull();
  // n and p in the full view: the next picture in the list's direction, shown in full.
  void StepPiece(TFullView& full, int step);
  void Play();
  void SetIce(bool on);

  ListModel& model_;
  std::uint32_t baud_;
  TWindow* list_window_;
  TWindow* preview_window_;
  TWindow* info_window_;
  TListView* list_;
  TCanvasView* preview_;
  TInfoPanel* info_;
  TPlayView* playing_ = nullptr;
  bool ice_ = false;
  bool roomy_preview_ = false;
  // The selected file's bytes and picture, for the full view and play.
  std::vector<std::uint8_t> bytes_;
  std::shared_ptr<const formats::Canvas> canvas_;
  std::string name_;
};

}  // namespace browse
