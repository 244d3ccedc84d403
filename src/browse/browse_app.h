// quire-browse's application: the list of a folder or pack, the preview of the selected entry
// and its info panel, tiled over the screen; the full view, play and help run modally over them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browse/list_model.h"
#include "browse/loader.h"
#include "console/console.h"
#include "console/terminal_driver.h"
#include "formats/canvas.h"
#include "framework/program.h"
#include "framework/window.h"

namespace browse {

class CanvasView;
class FullView;
class GridView;
class InfoPanel;
class ListView;
class PlayView;

// The screen as the shell left it, saved before the framework starts (the terminal's alternate
// screen) and put back, with the cursor, after the framework has gone.
class BrowseScreen {
 protected:
  explicit BrowseScreen(console::Console& console);
  ~BrowseScreen();
  BrowseScreen(const BrowseScreen&) = delete;
  BrowseScreen& operator=(const BrowseScreen&) = delete;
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

class BrowseApp : private BrowseScreen, public TApplication {
 public:
  // model is open already (the program checked the path before touching the terminal); baud is
  // play's first pace (0: unpaced). A model whose selection is a file opens its full view
  // first.
  BrowseApp(const std::function<console::TerminalDriver&()>& start_driver,
            console::Console& console, ListModel& model, bool show_file, std::uint32_t baud);
  ~BrowseApp() override;

  void HandleEvent(TEvent& event) override;
  void ChangeBounds(const TRect& bounds) override;
  void Idle() override;
  int IdleWaitMs() const override;

  // Whether the selection's preview is still being read or drawn.
  bool PreviewLoading() const { return preview_wanted_ || loader_.Busy(Loader::kPreview); }
  // Whether anything is still being read: the preview or the SAUCE columns.
  bool Loading() const { return preview_wanted_ || loader_.Busy(); }
  // Previews started on the worker so far (each selection left before idle costs none).
  std::size_t PreviewsStarted() const { return loader_.Started(Loader::kPreview); }

  static TStatusLine* InitStatusLine(TRect r);
  static TDeskTop* InitDeskTop(TRect r);

  // How often idle looks for the workers' answers while they work.
  static constexpr int kLoadPollMs = 2;

 private:
  void Layout();
  void LevelChanged();
  void SelectionChanged();
  void Open();
  void ShowFull();
  // n and p in the full view: the next picture in the list's direction, shown in full once
  // loaded; StepOn moves past what is not one.
  void StepPiece(int step);
  void StepOn();
  void Play();
  // The thumbnail grid of the level's pictures, and the full view of one of them from it.
  void ShowThumbnails();
  // Moves the list's selection to row (where the grid stands), when it is elsewhere.
  void SelectRow(std::size_t row);
  void OpenFromGrid(std::size_t row);
  void StartThumbnails();
  void SetIce(bool on);
  void SetPixels(bool on);
  // The info panel's lines for the selection, with how its picture is shown.
  void ShowInfo(std::vector<std::string> lines);
  void StartPreview();
  void StartDetails();
  struct Preview;
  void ShowPreview(Preview preview);

  // While the preview loads, Enter and P wait for it instead of the keys waiting.
  enum class AfterLoad { kNothing, kFull, kPlay };

  ListModel& model_;
  std::uint32_t baud_;
  TWindow* list_window_;
  TWindow* preview_window_;
  TWindow* info_window_;
  ListView* list_;
  CanvasView* preview_;
  InfoPanel* info_;
  PlayView* playing_ = nullptr;
  bool ice_ = false;
  bool roomy_preview_ = false;
  // Pictures as pixels where the terminal draws images (m toggles it).
  bool pixels_ = true;
  // The full view while it runs, and where n or p is heading (0: nowhere) from which entry.
  FullView* full_ = nullptr;
  GridView* grid_ = nullptr;
  std::uint64_t grids_ = 0;  // grids shown, so a late answer finds its own
  int stepping_ = 0;
  std::optional<std::size_t> step_start_;
  // The selected file's bytes and picture, for the full view and play.
  std::vector<std::uint8_t> bytes_;
  std::shared_ptr<const formats::Canvas> canvas_;
  std::string name_;                     // the selection's name as stored: what the loaders go by
  std::string shown_;                    // and as drawn
  std::vector<std::string> info_lines_;  // the info panel's, before the mode's line
  // The selection's preview is to be started at the next idle pass, when the keys typed so far
  // are handled: a burst of moves loads only where it ends.
  bool preview_wanted_ = false;
  AfterLoad after_load_ = AfterLoad::kNothing;
  // Last, so its workers stop before the rest goes.
  Loader loader_;
};

}  // namespace browse
