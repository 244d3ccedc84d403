#include "browse/browse_app.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

#include "browse/canvas_view.h"
#include "browse/full_view.h"
#include "browse/grid_view.h"
#include "browse/help_window.h"
#include "browse/info_panel.h"
#include "browse/list_view.h"
#include "browse/play_view.h"
#include "formats/load.h"
#include "framework/message_box.h"
#include "framework/status_line.h"

namespace browse {

namespace {

std::chrono::nanoseconds MonotonicNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// A window that stays where the layout puts it: no moving, sizing, closing or zooming.
TWindow* FixedWindow(const TRect& bounds, const ByteString& title, int palette, bool selectable) {
  auto* w = new TWindow(bounds, title, wnNoNumber);
  w->Flags = 0;
  w->GrowMode = 0;
  w->Palette = palette;
  w->State &= ~sfShadow;
  if (!selectable) w->Options &= ~ofSelectable;
  return w;
}

TRect Inside(const TWindow* w) {
  TRect r = w->GetExtent();
  r.Grow(-1, -1);
  return r;
}

ByteString TitleOf(std::string_view text) {
  // The tail is what tells levels apart.
  if (text.size() > 60) text = text.substr(text.size() - 60);
  return ByteString(text);
}

}  // namespace

BrowseScreen::BrowseScreen(console::Console& console)
    : console_(console), col_(console.ConsoleCol()), row_(console.ConsoleRow()) {
  saved_ = console.ConsoleSaveRect(console.ConsoleWindow());
}

BrowseScreen::~BrowseScreen() {
  console_.ConsoleRestoreRect(console_.ConsoleWindow(), saved_);
  console_.ConsoleGoto(col_, row_);
}

void BrowseScreen::FollowShell(int col, int row) {
  col_ = std::min(col, console_.Width());
  row_ = std::min(row, console_.Height());
  console_.ForgetMainScreen();
}

BrowseLayout BrowseLayout::For(TPoint d, bool roomy_preview) {
  // The list keeps 12 entries (15 rows with its frame and header) while the rest keeps 8 rows;
  // a roomy preview leaves the list 6 rows or its share.
  auto list_rows = [&d, roomy_preview](int others_want) {
    const int list_wants = roomy_preview ? 6 : std::min(15, d.y - 8);
    return std::min(d.y, std::max({6, list_wants, d.y - others_want}));
  };
  BrowseLayout l;
  if (d.x >= kSideBySide) {
    const int pw = 82;
    const int lw = d.x - pw;
    const int lh = list_rows(roomy_preview ? std::min(17, d.y / 2) : 17);
    l.list = TRect(0, 0, lw, lh);
    l.info = TRect(0, lh, lw, d.y);
    l.preview = TRect(lw, 0, d.x, d.y);
  } else {
    const int lh = list_rows(d.y - d.y * 2 / 5);
    const int iw = std::min(34, d.x / 2);
    l.list = TRect(0, 0, d.x, lh);
    l.preview = TRect(0, lh, d.x - iw, d.y);
    l.info = TRect(d.x - iw, lh, d.x, d.y);
  }
  return l;
}

TStatusLine* BrowseApp::InitStatusLine(TRect r) {
  r.a.y = r.b.y - 1;
  // Only F1 is bound here: the list reads its own keys, since typed filter text must reach it
  // whole. The other items name the keys and answer a click.
  return new TStatusLine(
      r, new TStatusDef(
             0, 0xFFFF,
             new TStatusItem(
                 "~F1~ Help", kbF1, cmHelp,
                 new TStatusItem(
                     "~Enter~ Open", kbNoKey, cmOpen,
                     new TStatusItem(
                         "~Bksp~ Up", kbNoKey, cmBack,
                         new TStatusItem(
                             "~/~ Filter", kbNoKey, cmFilter,
                             new TStatusItem("~P~ Play", kbNoKey, cmPlay,
                                             new TStatusItem("~Z~ Room", kbNoKey, cmRoom,
                                                             new TStatusItem("~Esc~ Quit", kbNoKey,
                                                                             cmLeave)))))))));
}

TDeskTop* BrowseApp::InitDeskTop(TRect r) {
  r.b.y--;
  return new TDeskTop(r);
}

BrowseApp::BrowseApp(const std::function<console::TerminalDriver&()>& start_driver,
                     console::Console& console, ListModel& model, bool show_file,
                     std::uint32_t baud)
    : BrowseScreen(console),
      TApplication(start_driver(),
                   TProgInit{&BrowseApp::InitStatusLine, [](TRect) -> TMenuBar* { return nullptr; },
                             &BrowseApp::InitDeskTop}),
      model_(model),
      baud_(baud) {
  // The SAUCE columns are read by a worker, never while the list draws.
  model_.DeferDetails(true);
  const BrowseLayout l = BrowseLayout::For(DeskTop->Size, roomy_preview_);
  preview_window_ = FixedWindow(l.preview, "", wpGrayWindow, false);
  preview_ = new CanvasView(Inside(preview_window_));
  preview_->SetPixels(pixels_, false);
  preview_->GrowMode = gfGrowHiX | gfGrowHiY;
  preview_window_->Insert(preview_);
  info_window_ = FixedWindow(l.info, "Info", wpCyanWindow, false);
  info_ = new InfoPanel(Inside(info_window_));
  info_->GrowMode = gfGrowHiX | gfGrowHiY;
  info_window_->Insert(info_);
  list_window_ = FixedWindow(l.list, TitleOf(model_.Title()), wpBlueWindow, true);
  list_ = new ListView(Inside(list_window_), model_, [this] { SelectionChanged(); });
  list_window_->Insert(list_);
  DeskTop->Insert(preview_window_);
  DeskTop->Insert(info_window_);
  DeskTop->Insert(list_window_);
  list_window_->Select();
  LevelChanged();
  // A pack named on the command line that lists only in part says why, as one entered does.
  if (!model_.ListingError().empty()) {
    MessageBox(ByteString(model_.ListingError()), mfError | mfOKButton);
  }
  // The file opens in full once loaded.
  if (show_file) after_load_ = AfterLoad::kFull;
}

BrowseApp::~BrowseApp() {
  // The driver goes first, so an answer to the cursor query of a resume is in.
  Driver().Shutdown();
  if (int col, row; Driver().MainCursor(col, row)) FollowShell(col, row);
}

void BrowseApp::ChangeBounds(const TRect& bounds) {
  TApplication::ChangeBounds(bounds);
  Layout();
}

void BrowseApp::Layout() {
  if (DeskTop == nullptr) return;
  const BrowseLayout l = BrowseLayout::For(DeskTop->Size, roomy_preview_);
  list_window_->ChangeBounds(l.list);
  preview_window_->ChangeBounds(l.preview);
  info_window_->ChangeBounds(l.info);
  list_->Refresh();
  DeskTop->Redraw();
}

void BrowseApp::SetIce(bool on) {
  if (on == ice_) return;
  ice_ = on;
  Driver().SetIce(on);
}

void BrowseApp::SetPixels(bool on) {
  pixels_ = on;
  preview_->SetPixels(on, canvas_ && canvas_->ice);
  ShowInfo(std::move(info_lines_));
}

void BrowseApp::ShowInfo(std::vector<std::string> lines) {
  info_lines_ = std::move(lines);
  std::vector<std::string> shown = info_lines_;
  if (canvas_) {
    const console::GraphicsSupport& g = Driver().GraphicsCaps();
    std::string mode = "Shown    " + ModeName(*preview_);
    if (!preview_->PixelsShown())
      mode += console::ImagesUsable(g) ? " (m: pixels)" : " (no images here)";
    shown.push_back(std::move(mode));
  }
  info_->SetLines(std::move(shown));
}

void BrowseApp::LevelChanged() {
  loader_.Cancel(Loader::kDetails);
  list_window_->Title = TitleOf(model_.Title());
  list_window_->Frame->DrawView();
  list_->Refresh();
  SelectionChanged();
}

// What a preview load gives the interface.
struct BrowseApp::Preview {
  std::vector<std::uint8_t> bytes;
  std::shared_ptr<const formats::Canvas> canvas;
  std::vector<std::string> lines;
};

void BrowseApp::SelectionChanged() {
  bytes_.clear();
  canvas_.reset();
  name_.clear();
  shown_.clear();
  after_load_ = AfterLoad::kNothing;
  preview_wanted_ = false;
  // The selection left is not shown, whatever its load has done so far.
  loader_.Cancel(Loader::kPreview);
  const Entry* e = model_.SelectedEntry();
  std::vector<std::string> lines;
  if (e == nullptr) {
    if (!model_.ListingError().empty()) lines.push_back("Error    " + model_.ListingError());
  } else if (e->kind != EntryKind::kFile) {
    lines.push_back("Name     " + e->Shown());
    lines.push_back(e->kind == EntryKind::kParent   ? "Kind     way up"
                    : e->kind == EntryKind::kFolder ? "Kind     folder"
                    : e->kind == EntryKind::kOther
                        ? "Kind     " + std::string(e->other) + " (never opened)"
                        : "Kind     archive (Enter opens it)");
    if (e->size) lines.push_back("Size     " + std::to_string(*e->size) + " bytes");
  } else {
    name_ = e->name;
    shown_ = e->Shown();
    lines.push_back("Name     " + shown_);
    lines.push_back("Loading...");
    preview_wanted_ = true;
  }
  preview_window_->Title = TitleOf(shown_);
  preview_window_->Frame->DrawView();
  preview_->SetCanvas(canvas_);
  ShowInfo(std::move(lines));
  // The full view keeps its own iCE choice while n or p looks for the next picture.
  if (full_ == nullptr) SetIce(false);
}

void BrowseApp::StartPreview() {
  Location::EntryReader read = model_.SelectedReader();
  if (!read) return;
  // The job holds copies of what it needs; only its answer, applied here, touches the app.
  loader_.Post(
      Loader::kPreview,
      [this, read = std::move(read), name = name_,
       shown = shown_](const Loader::Stop& stop) -> Loader::Apply {
        Preview preview;
        try {
          EntryBytes got = read(stop);
          if (stop) return nullptr;
          if (!got.error.empty()) {
            preview.lines = {"Name     " + shown, "Error    " + got.error};
          } else {
            formats::Loaded loaded = formats::LoadArt(name, got.bytes);
            if (stop) return nullptr;
            preview.lines = InfoLines(shown, got.bytes.size(), loaded);
            if (loaded.error.empty() && loaded.kind != formats::ArtKind::kOther) {
              preview.canvas = std::make_shared<const formats::Canvas>(std::move(loaded.canvas));
            }
            preview.bytes = std::move(got.bytes);
          }
        } catch (const std::bad_alloc&) {
          preview = Preview{};
          preview.lines = {"Name     " + shown, "Error    too large to load in this memory"};
        }
        auto answer = std::make_shared<Preview>(std::move(preview));
        return [this, answer] { ShowPreview(std::move(*answer)); };
      });
}

void BrowseApp::ShowPreview(Preview preview) {
  bytes_ = std::move(preview.bytes);
  canvas_ = std::move(preview.canvas);
  preview_->SetCanvas(canvas_);
  ShowInfo(std::move(preview.lines));
  if (full_ != nullptr) {
    // n or p in the full view: a picture is shown there, anything else passed by.
    if (stepping_ != 0) {
      if (canvas_) {
        stepping_ = 0;
        full_->Show(canvas_, shown_);
      } else {
        StepOn();
      }
    }
    return;
  }
  SetIce(canvas_ && canvas_->ice);
  // Enter or P pressed while it loaded: carried out now, as a command like the key's own.
  const AfterLoad after = std::exchange(after_load_, AfterLoad::kNothing);
  if (after != AfterLoad::kNothing) {
    TEvent event;
    event.What = evCommand;
    event.Message.Command = after == AfterLoad::kFull ? cmOpen : cmPlay;
    PutEvent(event);
  }
}

void BrowseApp::StartDetails() {
  // One read at a time: the next asks for what is in view once this one is in.
  if (loader_.Busy(Loader::kDetails)) return;
  std::optional<ListModel::DetailsRequest> request = model_.TakeDetailsRequest();
  if (!request) return;
  auto asked = std::make_shared<ListModel::DetailsRequest>(std::move(*request));
  loader_.Post(Loader::kDetails, [this, asked](const Loader::Stop& stop) -> Loader::Apply {
    auto read = std::make_shared<std::vector<EntryDetails>>(asked->read(stop));
    if (stop) return nullptr;
    return [this, asked, read] {
      model_.StoreDetails(*asked, std::move(*read));
      list_->DrawView();
    };
  });
}

void BrowseApp::Open() {
  const Entry* e = model_.SelectedEntry();
  if (e == nullptr) return;
  if (e->kind == EntryKind::kFile) {
    if (PreviewLoading()) {
      after_load_ = AfterLoad::kFull;
    } else {
      ShowFull();
    }
    return;
  }
  const ListModel::Result r = model_.Activate();
  if (!r.error.empty()) {
    MessageBox(ByteString(r.error), mfError | mfOKButton);
    return;
  }
  LevelChanged();
  // A pack that lists only in part (damaged, cut short, too many entries) says why.
  if (!model_.ListingError().empty()) {
    MessageBox(ByteString(model_.ListingError()), mfError | mfOKButton);
  }
}

void BrowseApp::ShowFull() {
  if (!canvas_) {
    if (model_.SelectedEntry() != nullptr) {
      MessageBox(ByteString("\x03This entry has no picture to show."), mfInformation | mfOKButton);
    }
    return;
  }
  full_ = new FullView(
      GetExtent(), canvas_, shown_, [this](bool on) { SetIce(on); },
      [this](int step) { StepPiece(step); }, pixels_, [this](bool on) { SetPixels(on); });
  ExecView(full_);
  TView::Destroy(full_);
  full_ = nullptr;
  stepping_ = 0;
  SetIce(canvas_ && canvas_->ice);
}

void BrowseApp::StepPiece(int step) {
  if (stepping_ == 0) step_start_ = model_.Selected();
  stepping_ = step;
  StepOn();
}

void BrowseApp::StepOn() {
  for (;;) {
    const std::optional<std::size_t> before = model_.Selected();
    model_.MoveBy(stepping_);
    if (model_.Selected() == before) break;
    // Folders and packs are passed by unread; a file's load tells whether it is a picture
    // (ShowPreview goes on from there).
    const Entry* e = model_.SelectedEntry();
    if (e != nullptr && e->kind == EntryKind::kFile) {
      SelectionChanged();
      return;
    }
  }
  // No picture that way: the piece shown is selected again.
  stepping_ = 0;
  if (step_start_ && model_.Selected() != step_start_) {
    model_.Select(*step_start_);
    SelectionChanged();
  }
}

void BrowseApp::ShowThumbnails() {
  std::vector<GridView::Item> items;
  for (std::size_t row = 0; row < model_.RowCount(); ++row) {
    const Entry& e = model_.Row(row);
    if (e.kind == EntryKind::kFile) items.push_back({row, e.Shown()});
  }
  if (items.empty()) {
    MessageBox(ByteString("\x03No pictures here."), mfInformation | mfOKButton);
    return;
  }
  ++grids_;
  grid_ = new GridView(
      GetExtent(), std::move(items), model_.Selected().value_or(0), pixels_,
      [this](std::size_t row) { OpenFromGrid(row); }, [this](bool on) { SetPixels(on); });
  ExecView(grid_);
  const std::size_t row = grid_->SelectedRow();
  TView::Destroy(grid_);
  grid_ = nullptr;
  loader_.Cancel(Loader::kThumbnails);
  // The list stands where the grid left it.
  SelectRow(row);
}

void BrowseApp::SelectRow(std::size_t row) {
  if (model_.Selected() == row) return;
  model_.Select(row);
  list_->DrawView();
  SelectionChanged();
}

void BrowseApp::OpenFromGrid(std::size_t row) {
  SelectRow(row);
  Open();
}

void BrowseApp::StartThumbnails() {
  if (grid_ == nullptr || loader_.Busy(Loader::kThumbnails)) return;
  // A few at a time, so the first boxes fill while the others are made.
  std::vector<std::size_t> rows = grid_->Missing(4);
  if (rows.empty()) return;
  struct Job {
    std::size_t row;
    std::string name;
    Location::EntryReader read;
  };
  auto jobs = std::make_shared<std::vector<Job>>();
  for (const std::size_t row : rows)
    jobs->push_back({row, model_.Row(row).name, model_.ReaderFor(row)});
  loader_.Post(Loader::kThumbnails,
               [this, jobs, grid = grids_](const Loader::Stop& stop) -> Loader::Apply {
                 using Made = std::vector<std::pair<std::size_t, std::shared_ptr<const Thumbnail>>>;
                 auto made = std::make_shared<Made>();
                 for (const Job& job : *jobs) {
                   if (stop) return nullptr;
                   std::shared_ptr<const Thumbnail> thumbnail;
                   try {
                     EntryBytes got = job.read ? job.read(stop) : EntryBytes{};
                     if (got.error.empty() && !got.bytes.empty()) {
                       const formats::Loaded loaded = formats::LoadArt(job.name, got.bytes);
                       if (loaded.error.empty() && loaded.kind != formats::ArtKind::kOther &&
                           loaded.canvas.width > 0 && loaded.canvas.height > 0) {
                         thumbnail = Thumbnail::Make(loaded.canvas, GridView::kScale,
                                                     GridView::kMaxWidth, GridView::kMaxHeight,
                                                     GridView::kCellColumns, GridView::kCellRows);
                       }
                     }
                   } catch (const std::bad_alloc&) {
                     thumbnail = nullptr;  // too large for this memory: shown as no picture
                   }
                   made->emplace_back(job.row, std::move(thumbnail));
                 }
                 return [this, made, grid] {
                   if (grid_ == nullptr || grid != grids_) return;
                   for (auto& [row, thumbnail] : *made) grid_->Store(row, std::move(thumbnail));
                 };
               });
}

void BrowseApp::Play() {
  const Entry* e = model_.SelectedEntry();
  if (e == nullptr || e->kind != EntryKind::kFile) return;
  if (PreviewLoading()) {
    after_load_ = AfterLoad::kPlay;
    return;
  }
  if (bytes_.empty()) return;
  if (!canvas_) {
    MessageBox(ByteString("\x03This entry is not art that plays."), mfInformation | mfOKButton);
    return;
  }
  auto* play = new PlayView(
      GetExtent(), bytes_, shown_, baud_, canvas_->ice, MonotonicNow,
      [this](bool on) { SetIce(on); }, canvas_->width);
  playing_ = play;
  ExecView(play);
  baud_ = play->Play().Baud();
  playing_ = nullptr;
  TView::Destroy(play);
  SetIce(canvas_ && canvas_->ice);
}

void BrowseApp::Idle() {
  loader_.TakeResults();
  // Idle comes only once the keys typed so far are handled.
  if (preview_wanted_) {
    preview_wanted_ = false;
    StartPreview();
  }
  StartDetails();
  StartThumbnails();
  if (playing_ != nullptr) playing_->Tick();
  TApplication::Idle();
}

int BrowseApp::IdleWaitMs() const {
  // Play's bytes that are due at once go a step per pass, with only the keys between steps.
  if (playing_ != nullptr && playing_->Play().Hurrying()) return 1;
  // Answers from the workers are looked for often while they work.
  if (preview_wanted_ || loader_.Busy()) return kLoadPollMs;
  // Play draws what falls due on every pass; otherwise nothing moves until input comes.
  return playing_ != nullptr ? TApplication::IdleWaitMs() : kMaxIdleWaitMs;
}

void BrowseApp::HandleEvent(TEvent& event) {
  TApplication::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmOpen:
      Open();
      break;
    case cmBack:
      if (model_.Back()) LevelChanged();
      break;
    case cmLeave:
      if (!model_.Filter().empty()) {
        model_.SetFilter("");
        list_->Refresh();
        SelectionChanged();
      } else if (!model_.AtStart()) {
        if (model_.Back()) LevelChanged();
      } else {
        EndModal(cmQuit);
      }
      break;
    case cmPlay:
      Play();
      break;
    case cmHelp:
      ShowHelp();
      break;
    case cmFilter:
      list_->StartFilter();
      break;
    case cmRoom:
      roomy_preview_ = !roomy_preview_;
      Layout();
      break;
    case cmPixels:
      SetPixels(!pixels_);
      break;
    case cmThumbs:
      ShowThumbnails();
      break;
    default:
      return;
  }
  ClearEvent(event);
}

}  // namespace browse
