// Event routing and the loops: status line first, pre-process, focused and post-process views,
// mouse to the topmost view, modal views, idle work, resizes; driven by a scripted terminal.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "framework_fake_driver.h"

namespace framework_test {
namespace {

using console::InputKind;

// Gives the text the logs are compared by. Key codes come out in decimal, so F2 (0x3C00) reads
// "key 15360", and a mouse position is printed as the event carries it, in screen coordinates, not
// the view's own.
std::string Describe(const TEvent& e) {
  switch (e.What) {
    case evKeyDown:
      return "key " + std::to_string(e.KeyDown.KeyCode);
    case evCommand:
      return "command " + std::to_string(e.Message.Command);
    case evMouseDown:
      return "down " + std::to_string(e.Mouse.Where.x) + "," + std::to_string(e.Mouse.Where.y);
    case evMouseWheel:
      return "wheel";
    default:
      return "other";
  }
}

// Notes every event it sees under its name; may consume it or end the modal view on a key.
class Recorder : public TView {
 public:
  Recorder(const TRect& r, std::string name, std::vector<std::string>& log, std::uint16_t options)
      : TView(r), name_(std::move(name)), log_(log) {
    // The extra flags are added to whatever TView's constructor set, so ofSelectable or
    // ofPreProcess alone decides how a recorder takes part in routing.
    Options |= options;
    // Mouse releases and moves are not in the mask, and the expected logs hold presses only.
    EventMask = evMouseDown | evKeyDown | evCommand | evMouseWheel;
  }
  void HandleEvent(TEvent& event) override {
    // The base class goes first, so an event it clears arrives here as evNothing and leaves no
    // entry in the log.
    TView::HandleEvent(event);
    if (event.What == evNothing) return;
    log_.push_back(name_ + ": " + Describe(event));
    // An end_key of 0, the default, means that no key ends the modal view. The key is logged
    // before this test, so the one that closes a dialog still shows up in the log.
    if (end_key && event.What == evKeyDown && event.KeyDown.KeyCode == end_key) {
      EndModal(end_command);
      ClearEvent(event);
    }
    if (consume) ClearEvent(event);
  }
  bool consume = false;
  std::uint16_t end_key = 0;
  std::uint16_t end_command = 0;

 private:
  std::string name_;
  // A reference to the test's own vector, shared by several recorders so that one list shows the
  // order between views. The vector must outlive every view that writes to it.
  std::vector<std::string>& log_;
};

constexpr std::uint16_t kF2Command = 1000;

// Receives a rectangle and keeps only its last row by moving the top down to b.y - 1. The two
// items form a linked list, the second passed as the last argument of the first: F2 gives
// kF2Command and Alt+X gives cmQuit.
TStatusLine* StatusWithF2(TRect r) {
  r.a.y = r.b.y - 1;
  return new TStatusLine(r, new TStatusDef(0, 0xFFFF,
                                           new TStatusItem("", kbF2, kF2Command,
                                                           new TStatusItem("", kbAltX, cmQuit))));
}

// Binds Esc to the quit command, so a view behind this status line sees cmQuit where it would
// otherwise get the Esc key. Nothing here is bound to Alt+X.
TStatusLine* StatusEscQuits(TRect r) {
  r.a.y = r.b.y - 1;
  return new TStatusLine(r, new TStatusDef(0, 0xFFFF, new TStatusItem("", kbEsc, cmQuit)));
}

class CountingApp : public TApplication {
 public:
  using TApplication::TApplication;
  // Counts the call and still runs the base class's idle work, so the loop behaves as it does in a
  // plain TApplication.
  void Idle() override {
    ++idles;
    TApplication::Idle();
  }
  int idles = 0;
};

// The views go in as post, focused, other, pre, an order unlike the expected one, so the log can
// only come from their option flags and the focus. "other" is selectable but lacks the focus and
// must never appear.
TEST(FrameworkRouting, GroupSendsKeysToPreProcessThenFocusedThenPostProcessViews) {
  std::vector<std::string> log;
  TGroup group(TRect(0, 0, 10, 10));
  group.Insert(new Recorder(TRect(0, 0, 1, 1), "post", log, ofPostProcess));
  auto* focused = new Recorder(TRect(0, 0, 1, 1), "focused", log, ofSelectable);
  group.Insert(focused);
  group.Insert(new Recorder(TRect(0, 0, 1, 1), "other", log, ofSelectable));
  group.Insert(new Recorder(TRect(0, 0, 1, 1), "pre", log, ofPreProcess));
  // "other" went in after this view and is selectable too, so the focus is set explicitly rather
  // than left to the insertion order.
  focused->Select();
  TEvent e;
  e.What = evKeyDown;
  e.KeyDown.KeyCode = kbF2;
  group.HandleEvent(e);
  EXPECT_EQ(log,
            (std::vector<std::string>{"pre: key 15360", "focused: key 15360", "post: key 15360"}));

  // A view that consumes the key ends its journey.
  log.clear();
  focused->consume = true;
  e.What = evKeyDown;
  group.HandleEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"pre: key 15360", "focused: key 15360"}));

  // Disabled views get no keys.
  log.clear();
  focused->SetState(sfDisabled, true);
  // The consuming view cleared the event in the round before, so What must be set again or nothing
  // would be routed. KeyCode still holds F2. The disabled view's consume flag is also still on: if
  // it did get the key, "post" would be missing from the log.
  e.What = evKeyDown;
  group.HandleEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"pre: key 15360", "post: key 15360"}));
}

// F2 and Alt+X are bound and reach the view as commands 1000 and 1, while F3 is not bound and
// arrives as key 15616. The quit command passes through the focused view before the loop ends.
TEST(FrameworkRouting, StatusLineTurnsItsKeysIntoCommandsFirst) {
  FakeDriver driver;
  std::vector<std::string> log;
  driver.Key(kbF2).Key(kbF3).Key(kbAltX);
  // The null entries leave those parts to the defaults: the desktop used on the next line exists
  // although no function for it is given.
  TApplication app(driver, TProgInit{&StatusWithF2, nullptr, nullptr});
  TProgram::DeskTop->Insert(new Recorder(TRect(0, 0, 5, 5), "view", log, ofSelectable));
  app.Run();
  EXPECT_EQ(log,
            (std::vector<std::string>{"view: command 1000", "view: key 15616", "view: command 1"}));
  EXPECT_TRUE(driver.ScriptDone());
}

TEST(FrameworkRouting, MouseGoesToTheTopmostViewUnderThePointer) {
  FakeDriver driver;
  std::vector<std::string> log;
  // Desktop coordinates; the desktop starts on screen row 1.
  auto* back = new Recorder(TRect(0, 0, 10, 5), "back", log, 0);
  auto* front = new Recorder(TRect(5, 2, 15, 8), "front", log, 0);
  // One row comes off for the desktop. (7,4) is desktop (7,3), inside both views, and goes to
  // "front", inserted last. (2,2) is only in "back". (12,8) is desktop row 7, the last row of
  // "front", since its bottom edge 8 is exclusive. The later click at (7,20) hits neither and logs
  // nothing.
  driver.Then(FakeDriver::Click(7, 4)).Then(FakeDriver::Click(2, 2)).Then(FakeDriver::Click(12, 8));
  driver.Then(FakeDriver::Click(7, 20)).Key(kbAltX);
  TApplication app(driver);
  TProgram::DeskTop->Insert(back);
  TProgram::DeskTop->Insert(front);
  app.Run();
  EXPECT_EQ(log,
            (std::vector<std::string>{"front: down 7,4", "back: down 2,2", "front: down 12,8"}));
}

TEST(FrameworkRouting, ExecViewRunsAModalViewUntilEndModal) {
  FakeDriver driver;
  std::vector<std::string> log;
  TApplication app(driver);
  auto* outside = new Recorder(TRect(0, 0, 5, 5), "outside", log, ofSelectable);
  TProgram::DeskTop->Insert(outside);
  auto* dialog = new TDialog(TRect(10, 5, 40, 15), "Modal");
  auto* inside = new Recorder(TRect(1, 1, 5, 5), "inside", log, ofSelectable);
  // F3 ends the modal state from a view inside the dialog, not from the dialog itself. The value
  // 42 must travel up and come back as the result of ExecView.
  inside->end_key = kbF3;
  inside->end_command = 42;
  dialog->Insert(inside);
  bool modal_on_screen = false;
  // The check runs between the two keys, while ExecView is still in its own loop, which is the
  // only time the dialog has the app as its owner. No quit key is needed because Run is never
  // called.
  driver.Key(kbF2).Check([&] { modal_on_screen = dialog->Owner == &app; }).Key(kbF3);
  EXPECT_EQ(app.ExecView(dialog), 42);
  EXPECT_TRUE(modal_on_screen);
  // ExecView takes the dialog out again without deleting it, so the caller still owns it and the
  // test deletes it at the end.
  EXPECT_EQ(dialog->Owner, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"inside: key 15360", "inside: key 15616"}));
  // The view that had the focus has it again.
  EXPECT_TRUE(outside->GetState(sfFocused));
  delete dialog;
}

struct BoxCase {
  const char* name;
  // Makes the status line for the case; null keeps the default one.
  TStatusLine* (*status)(TRect);
  // Each inner vector is one batch, handed to the driver by a single Then.
  std::vector<std::vector<console::InputEvent>> input;
  std::uint16_t result;
};

class FrameworkMessageBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FrameworkMessageBox, ClosesAsTheUserSays) {
  const BoxCase& c = GetParam();
  FakeDriver driver;
  CountingApp app(driver, TProgInit{c.status, nullptr, nullptr});
  // Five empty waits come before the case's input, so the box must stay open through them. That is
  // where the lower bound of five on idle calls and on full waits comes from.
  driver.Idle(5);
  for (const auto& batch : c.input) driver.Then(batch);
  EXPECT_EQ(MessageBox("\x03Text", mfError | mfOKButton), c.result);
  // Proves that the box took the whole input and did not close early. With Esc bound to quit, it
  // has to survive both Esc presses and close only on Enter.
  EXPECT_TRUE(driver.ScriptDone());
  // Idle work ran while the box waited, and the loop never polled without waiting.
  EXPECT_GE(app.idles, 5);
  // A poll may return at once (0) or wait for kIdleWaitMs; no other timeout is accepted. The next
  // check makes sure that at least five were full waits, so a loop spinning on zero timeouts
  // fails.
  for (int t : driver.timeouts) EXPECT_TRUE(t == 0 || t == TProgram::kIdleWaitMs) << t;
  EXPECT_GE(std::count(driver.timeouts.begin(), driver.timeouts.end(), TProgram::kIdleWaitMs), 5);
}

// The box is at columns 20-59, rows 7-15; OK at columns 35-44 of rows 13-14; close icon at 22-24.
INSTANTIATE_TEST_SUITE_P(
    Input, FrameworkMessageBox,
    ::testing::Values(
        BoxCase{"Enter", nullptr, {{FakeDriver::KeyEvent(kbEnter)}}, cmOK},
        BoxCase{"Space", nullptr, {{FakeDriver::KeyEvent(kbSpace)}}, cmOK},
        BoxCase{"AltK", nullptr, {{FakeDriver::KeyEvent(0x2500)}}, cmOK},
        BoxCase{"Esc", nullptr, {{FakeDriver::KeyEvent(kbEsc)}}, cmCancel},
        BoxCase{"MouseOnOK", nullptr, {FakeDriver::Click(38, 13)}, cmOK},
        BoxCase{
            "MouseOffOK", nullptr, {FakeDriver::Click(30, 10), FakeDriver::Click(36, 13)}, cmOK},
        BoxCase{"CloseIcon", nullptr, {FakeDriver::Click(23, 7)}, cmCancel},
        // The status line turns Esc into the quit command, which the box does not act on.
        BoxCase{"EscBoundToQuit",
                &StatusEscQuits,
                {{FakeDriver::KeyEvent(kbEsc)},
                 {FakeDriver::KeyEvent(kbEsc)},
                 {FakeDriver::KeyEvent(kbEnter)}},
                cmOK}),
    [](const auto& info) { return std::string(info.param.name); });

// A selectable view known by a letter.
class Named : public TView {
 public:
  // All of these views share one rectangle, so the Tab order cannot come from their positions,
  // only from the order of insertion.
  Named(char name, std::uint16_t options) : TView(TRect(1, 1, 3, 2)), name(name) {
    Options |= options;
  }
  char name;
};

struct TabCase {
  const char* name;
  std::vector<std::uint16_t> keys;
  const char* trail;  // the focused views at the start and after each key
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages,
// instead of the raw bytes of the struct.
void PrintTo(const TabCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameworkTabOrder : public ::testing::TestWithParam<TabCase> {};

TEST_P(FrameworkTabOrder, FocusGoesThroughSelectableViewsInInsertionOrder) {
  const TabCase& c = GetParam();
  FakeDriver driver;
  TApplication app(driver);
  // Another window behind, whose view Tab never reaches.
  auto* behind = new TWindow(TRect(30, 0, 50, 8), "Behind", 0);
  behind->Insert(new Named('Z', ofSelectable));
  TProgram::DeskTop->Insert(behind);
  // Inserted A, x (not selectable), B (disabled), C, h (hidden), D.
  auto* w = new TWindow(TRect(0, 0, 20, 8), "W", 0);
  std::vector<Named*> views;
  // Only A, C and D can take the focus: x lacks ofSelectable, B is disabled and h is hidden. The
  // flags are set before the view is inserted, so the window never sees them in another state.
  for (const char name : {'A', 'x', 'B', 'C', 'h', 'D'}) {
    auto* v = new Named(name, name == 'x' ? 0 : ofSelectable);
    if (name == 'B') v->SetState(sfDisabled, true);
    if (name == 'h') v->State &= static_cast<std::uint16_t>(~sfVisible);
    w->Insert(v);
    views.push_back(v);
  }
  // The cast holds because Z is the selectable view that was put into this window, which makes it
  // the current one. Z joins the watched views so that a focus escaping to the other window would
  // show in the trail.
  views.push_back(static_cast<Named*>(behind->Current));
  TProgram::DeskTop->Insert(w);
  std::string trail;
  // Appends one step to the trail: a separator, except at the very start, then the letter of each
  // focused view. Two views focused at once would give two letters, and none would give an empty
  // step, so either mistake changes the string.
  auto note = [&] {
    if (!trail.empty()) trail += '|';
    for (Named* v : views) {
      if (v->GetState(sfFocused)) trail += v->name;
    }
  };
  // The first note comes before any key, so a trail has one more step than there are keys.
  driver.Check(note);
  for (const std::uint16_t key : c.keys)
    driver.Key(key, key == kbShiftTab ? kbShift : 0).Check(note);
  driver.Key(kbAltX);
  app.Run();
  EXPECT_EQ(trail, c.trail);
}

// The ring is A, C, D. From D, Tab goes to A, C and D again, and Shift+Tab goes to C, A and D. In
// the mixed case two Tabs reach C, then three steps back give A, D and C.
INSTANTIATE_TEST_SUITE_P(
    Keys, FrameworkTabOrder,
    ::testing::Values(
        // The last view inserted has the focus at first.
        TabCase{"TabWraps", {kbTab, kbTab, kbTab, kbTab, kbTab}, "D|A|C|D|A|C"},
        TabCase{"ShiftTabGoesBack", {kbShiftTab, kbShiftTab, kbShiftTab, kbShiftTab}, "D|C|A|D|C"},
        TabCase{"BothWays", {kbTab, kbTab, kbShiftTab, kbShiftTab, kbShiftTab}, "D|A|C|A|D|C"}),
    [](const auto& info) { return std::string(info.param.name); });

// Notes each press of a button: '.' a single click, 'd' a double one.
class ClickLog : public TView {
 public:
  ClickLog(const TRect& r, std::string& log) : TView(r), log_(log) {}
  void HandleEvent(TEvent& event) override {
    // Releases are ignored and left uncleared. Presses are consumed here, and the base class
    // handler is not called at all.
    if (event.What != evMouseDown) return;
    log_ += (event.Mouse.EventFlags & meDoubleClick) ? 'd' : '.';
    ClearEvent(event);
  }

 private:
  std::string& log_;
};

// The defaults describe a repeat of the same click, so {100} means 100 ms later at the same place
// with the same button, and {100, 11, 10} moves it one column to the right.
struct Press {
  std::uint32_t after_ms;  // since the press before
  int x = 10, y = 10;
  std::uint8_t buttons = console::mbLeftButton;
};

struct ClickCase {
  const char* name;
  std::vector<Press> presses;
  const char* log;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameworkClicks : public ::testing::TestWithParam<ClickCase> {};

// A press within the double-click time of the one before, at its place and with its button, is a
// double click, unless that one was a double click itself: a third click is a single one again.
TEST_P(FrameworkClicks, DoubleClicksAndWhatFollowsThem) {
  const ClickCase& c = GetParam();
  FakeDriver driver;
  std::string log;
  // The events carry their own times, so the test does not depend on the real clock. Starting at
  // 5000 puts the first press far past the double-click limit even when counted from zero.
  std::uint32_t when = 5000;
  for (const Press& p : c.presses) {
    when += p.after_ms;
    auto down = FakeDriver::Mouse(InputKind::kMouseDown, p.x, p.y, p.buttons);
    auto up = FakeDriver::Mouse(InputKind::kMouseUp, p.x, p.y, 0);
    down.when = when;
    // The release comes 10 ms after its press, yet the limit is measured from press to press: a
    // second press exactly kDoubleClickMs after the first is still a double click.
    up.when = when + 10;
    driver.Then({down, up});
  }
  driver.Key(kbAltX);
  TApplication app(driver);
  // The view covers the whole desktop, so a press at another place still lands in the same view
  // and only the distance can make it a single click.
  TProgram::DeskTop->Insert(new ClickLog(TProgram::DeskTop->GetExtent(), log));
  app.Run();
  EXPECT_EQ(log, c.log);
}

// In the slow case the second press comes 500 ms after the first and counts as single, so the
// third, 100 ms after it, pairs with the second and gives "..d". These cases hold only while
// kDoubleClickMs is at least 100 and below 500.
INSTANTIATE_TEST_SUITE_P(
    Presses, FrameworkClicks,
    ::testing::Values(ClickCase{"Double", {{0}, {100}}, ".d"},
                      ClickCase{"Triple", {{0}, {100}, {100}}, ".d."},
                      ClickCase{"Quadruple", {{0}, {100}, {100}, {100}}, ".d.d"},
                      ClickCase{"AtTheLimit", {{0}, {TProgram::kDoubleClickMs}}, ".d"},
                      ClickCase{"PastTheLimit", {{0}, {TProgram::kDoubleClickMs + 1}}, ".."},
                      ClickCase{"SlowSecondThenQuickThird", {{0}, {500}, {100}}, "..d"},
                      ClickCase{"Elsewhere", {{0}, {100, 11, 10}}, ".."},
                      ClickCase{"OtherButton", {{0}, {100, 10, 10, console::mbRightButton}}, ".."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameworkLoop, QuitEndsRunAndTheDestructorGivesTheTerminalBack) {
  FakeDriver driver;
  driver.Idle(3).Key(kbAltX);
  {
    CountingApp app(driver);
    app.Run();
    // Exactly one idle call for each of the three empty waits; handling the quit key adds none.
    EXPECT_EQ(app.idles, 3);
    EXPECT_GE(driver.shows, 1);
    EXPECT_EQ(driver.shown_width, 80);
    EXPECT_EQ(driver.shown_height, 25);
    // Run has returned but the terminal is still held. Only the destructor, at the end of this
    // block, shuts the driver down and clears TProgram::Application, so the driver must outlive
    // the app.
    EXPECT_EQ(driver.shutdowns, 0);
  }
  EXPECT_EQ(driver.shutdowns, 1);
  EXPECT_EQ(TProgram::Application, nullptr);
}

TEST(FrameworkLoop, NothingIsSentWhenNothingChanged) {
  FakeDriver driver;
  int shows_before_idle = 0;
  // The count is taken once the first screen is out and before the ten idle waits. Both numbers
  // must be 1, so idle work alone may not cause another show.
  driver.Check([&] { shows_before_idle = driver.shows; }).Idle(10).Key(kbAltX);
  TApplication app(driver);
  app.Run();
  EXPECT_EQ(shows_before_idle, 1);
  EXPECT_EQ(driver.shows, 1);
}

TEST(FrameworkLoop, ResizeMakesEveryPartFollowTheNewSize) {
  FakeDriver driver;
  console::InputEvent resize;
  resize.kind = InputKind::kResize;
  // For a resize event x and y carry the new width and height, not a position.
  resize.x = 100;
  resize.y = 30;
  driver.Then({resize}).Key(kbAltX);
  TApplication app(driver);
  // Laid over the screen's edges like the viewer's window, following the bottom-right corner.
  auto* w = new TWindow(TRect(-1, 1, 81, 26), "W", 0);
  w->GrowMode = gfGrowHiX | gfGrowHiY;
  TScrollBar* v = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
  auto* scroller = new TScroller(TRect(1, 1, 81, 24), nullptr, v);
  scroller->GrowMode = gfGrowHiX | gfGrowHiY;
  w->Insert(scroller);
  app.Insert(w);
  scroller->SetLimit(0, 100);
  // The scroller is 23 rows high, so the last top row is 100 - 23 = 77. With five more rows after
  // the resize it becomes 100 - 28 = 72, which shows that the scroll range is worked out again.
  EXPECT_EQ(v->MaxVal, 100 - 23);
  app.Run();
  // The screen grows by 20 columns and 5 rows, and with both grow flags only the right and bottom
  // edges follow: 81 becomes 101 and 26 becomes 31, while the top-left corner stays.
  EXPECT_EQ(w->GetBounds(), TRect(-1, 1, 101, 31));
  EXPECT_EQ(TProgram::DeskTop->GetBounds(), TRect(0, 1, 100, 29));
  EXPECT_EQ(TProgram::StatusLine->GetBounds(), TRect(0, 29, 100, 30));
  EXPECT_EQ(TProgram::MenuBar->GetBounds(), TRect(0, 0, 100, 1));
  EXPECT_EQ(scroller->Size, (TPoint{100, 28}));
  EXPECT_EQ(v->MaxVal, 100 - 28);
  // In the window's own coordinates: it is now 102 columns wide, so the bar stands in the last
  // one, 101, between the two frame rows.
  EXPECT_EQ(v->GetBounds(), TRect(101, 1, 102, 29));
  EXPECT_EQ(driver.shown_width, 100);
  EXPECT_EQ(driver.shown_height, 30);
  EXPECT_EQ(driver.shown.size(), 3000u);
  EXPECT_GE(driver.invalidations, 1);
  // The picture of the new size is whole: the window's top frame row on row 1, column 99.
  EXPECT_EQ(driver.shown[1 * 100 + 99].ch, 0xCD);
}

TEST(FrameworkLoop, AnySizeDrawsSafely) {
  FakeDriver driver;
  auto resize = [](int w, int h) {
    console::InputEvent e;
    e.kind = InputKind::kResize;
    e.x = w;
    e.y = h;
    return e;
  };
  std::vector<int> widths;
  for (auto [w, h] : {std::pair{1, 1}, {10, 3}, {3, 10}, {200, 60}, {80, 25}}) {
    // Each check runs after its own resize has been handled, so the list holds one width for each
    // size. The lambda names its captures and reads the width from the driver, not from the loop's
    // variables.
    driver.Then({resize(w, h)}).Check([&driver, &widths] { widths.push_back(driver.shown_width); });
  }
  driver.Key(kbAltX);
  TApplication app(driver);
  TProgram::DeskTop->Insert(new TWindow(TRect(5, 3, 40, 15), "W", 1));
  auto* over = new TWindow(TRect(-1, 1, 81, 26), "Over", 0);
  over->GrowMode = gfGrowHiX | gfGrowHiY;
  app.Insert(over);
  app.Run();
  EXPECT_EQ(widths, (std::vector<int>{1, 10, 3, 200, 80}));
  EXPECT_EQ(driver.shown.size(), 80u * 25u);
  // Below its smallest size a window stops following the edges; it is whole again at any size.
  EXPECT_GE(over->Size.x, TWindow::MinWinSize.x);
  EXPECT_GE(over->Size.y, TWindow::MinWinSize.y);
}

TEST(FrameworkLoop, ResumeRedrawsEverything) {
  FakeDriver driver;
  console::InputEvent resume;
  resume.kind = InputKind::kResume;
  int shows = 0;
  driver.Check([&] { shows = driver.shows; }).Then({resume}).Key(kbAltX);
  TApplication app(driver);
  app.Run();
  EXPECT_EQ(driver.invalidations, 1);
  // Nothing in the views changed, so without the resume there would be no further show. One
  // invalidation and one show are expected, no more.
  EXPECT_EQ(driver.shows, shows + 1);
}

TEST(FrameworkWindow, MouseMovesResizesZoomsAndClosesAWindow) {
  FakeDriver driver;
  TApplication app(driver);
  auto* w = new TWindow(TRect(10, 5, 30, 12), "W", 1);
  TProgram::DeskTop->Insert(w);
  auto down = [](int x, int y) { return FakeDriver::Mouse(InputKind::kMouseDown, x, y); };
  auto move = [](int x, int y) { return FakeDriver::Mouse(InputKind::kMouseMove, x, y); };
  auto up = [](int x, int y) { return FakeDriver::Mouse(InputKind::kMouseUp, x, y, 0); };
  // Filled in by the checks while the script runs and compared after it. The first drag moves
  // (10,5) by (5,2) to (15,7). The second asks for desktop row -1 and stops at 0. The window's
  // corner is then at screen (34,7), and dragging it to (39,10) adds 5 columns and 3 rows:
  // TRect(15, 0, 40, 10).
  TRect moved, grown, zoomed, unzoomed;
  // Screen row = desktop row + 1. Drag the title bar by (5, 2), then try above the desktop.
  driver.Then({down(15, 6), move(18, 7), move(20, 8), up(20, 8)})
      .Check([&] { moved = w->GetBounds(); })
      .Then({down(16, 8), move(16, 0), up(16, 0)})
      .Check([&] { EXPECT_EQ(w->Origin.y, 0); })
      // Drag the bottom-right corner.
      .Then({down(34, 7), move(39, 10), up(39, 10)})
      .Check([&] { grown = w->GetBounds(); })
      .Then(FakeDriver::Click(w->Origin.x + 0, 0))  // ignored: on the menu bar
      .Check([&] { EXPECT_EQ(w->GetBounds(), grown); });
  // The rest of the script is added from inside a check because its clicks depend on where the
  // drags left the window. With the window at (15,0) and 25 columns wide, the zoom icon is at
  // screen (36,1). The title click at column 20 is on the top row in both states, and the close
  // icon's place is right again once the window is unzoomed.
  driver.Check([&] {
    // Zoom icon at W-5..W-3 of the top row.
    const TPoint at = w->MakeGlobal({w->Size.x - 4, 0});
    driver.Then(FakeDriver::Click(at.x, at.y))
        .Check([&] { zoomed = w->GetBounds(); })
        .Then(FakeDriver::Click(w->MakeGlobal({5, 0}).x, 1))  // double click on the title
        .Then(FakeDriver::Click(w->MakeGlobal({5, 0}).x, 1))
        .Check([&] { unzoomed = w->GetBounds(); })
        .Then(FakeDriver::Click(w->MakeGlobal({3, 0}).x, w->MakeGlobal({3, 0}).y))
        .Key(kbAltX);
  });
  app.Run();
  EXPECT_EQ(moved, TRect(15, 7, 35, 14));
  EXPECT_EQ(grown, TRect(15, 0, 40, 10));
  EXPECT_EQ(zoomed, TRect(0, 0, 80, 23));
  // The window has been deleted by now, so only the saved rectangles may be compared; w must not
  // be used after Run in this test.
  EXPECT_EQ(unzoomed, grown);
  // The close icon deleted the window.
  EXPECT_EQ(TProgram::DeskTop->Subviews().size(), 1u);
}

// Clicks on the top frame row, where it is whether the window is zoomed or not: the second
// click zooms, a third (a single click again) leaves it zoomed, a fourth unzooms.
TEST(FrameworkWindow, ClicksOnTheTitleZoomOnEveryDoubleClick) {
  for (int clicks = 1; clicks <= 4; ++clicks) {
    SCOPED_TRACE(clicks);
    FakeDriver driver;
    TApplication app(driver);
    auto* w = new TWindow(TRect(10, 0, 30, 7), "W", 1);
    TProgram::DeskTop->Insert(w);
    // Column 20 of screen row 1 is on the title, clear of the icons, both for the small window and
    // for the zoomed one, so the same click can be repeated.
    for (int i = 0; i < clicks; ++i) driver.Then(FakeDriver::Click(20, 1));
    driver.Key(kbAltX);
    app.Run();
    // The clicks count as single, double, single, double. The second zooms and the fourth undoes
    // it, so the window is zoomed after two or three.
    const bool zoomed = clicks == 2 || clicks == 3;
    EXPECT_EQ(w->GetBounds(), zoomed ? TRect(0, 0, 80, 23) : TRect(10, 0, 30, 7));
  }
}

// No drag, key or owner's size takes a window below its smallest size, 16 x 6.
struct GrowCase {
  const char* name;
  std::vector<std::vector<console::InputEvent>> input;
  TRect bounds;
};

void PrintTo(const GrowCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameworkWindowMinimum : public ::testing::TestWithParam<GrowCase> {};

TEST_P(FrameworkWindowMinimum, NoResizeGoesBelowTheSmallestSize) {
  const GrowCase& c = GetParam();
  FakeDriver driver;
  TApplication app(driver);
  auto* w = new TWindow(TRect(10, 5, 30, 12), "W", 1);
  // Ties the right and bottom edges to the desktop's for the cases that resize the screen. After
  // several small screens, 100 x 40 must give 30 + 20 = 50 and 12 + 15 = 27, as if the window had
  // grown straight from its first size.
  w->GrowMode = gfGrowHiX | gfGrowHiY;
  TProgram::DeskTop->Insert(w);
  std::vector<TPoint> sizes;
  // The size is noted after every batch, so a window that shrinks too far and later recovers is
  // caught as well, not just a wrong final size.
  for (const auto& batch : c.input) driver.Then(batch).Check([&] { sizes.push_back(w->Size); });
  driver.Key(kbAltX);
  app.Run();
  for (const TPoint& s : sizes) {
    EXPECT_GE(s.x, TWindow::MinWinSize.x);
    EXPECT_GE(s.y, TWindow::MinWinSize.y);
  }
  // Each direction is limited on its own. Dragging the corner from (29,12) to (20,13) asks for 11
  // x 8 and gets 16 x 8, which is TRect(10, 5, 26, 13).
  EXPECT_EQ(w->GetBounds(), c.bounds);
}

// A press, a single move straight to the end point and a release with no button held, all in one
// batch.
std::vector<console::InputEvent> Drag(int x0, int y0, int x1, int y1) {
  return {FakeDriver::Mouse(InputKind::kMouseDown, x0, y0),
          FakeDriver::Mouse(InputKind::kMouseMove, x1, y1),
          FakeDriver::Mouse(InputKind::kMouseUp, x1, y1, 0)};
}

std::vector<console::InputEvent> Keys(std::uint16_t code, int n, std::uint8_t modifiers = 0) {
  return std::vector<console::InputEvent>(static_cast<std::size_t>(n),
                                          FakeDriver::KeyEvent(code, modifiers));
}

console::InputEvent Resize(int w, int h) {
  console::InputEvent e;
  e.kind = InputKind::kResize;
  e.x = w;
  e.y = h;
  return e;
}

// The window's bottom-right corner is at screen (29, 12).
INSTANTIATE_TEST_SUITE_P(
    Resizes, FrameworkWindowMinimum,
    ::testing::Values(
        GrowCase{"CornerToTheTopLeft", {Drag(29, 12, 0, 0)}, TRect(10, 5, 26, 11)},
        GrowCase{"CornerNarrower", {Drag(29, 12, 20, 13)}, TRect(10, 5, 26, 13)},
        GrowCase{"CornerShorter", {Drag(29, 12, 40, 8)}, TRect(10, 5, 41, 11)},
        GrowCase{
            "CornerThereAndBack", {Drag(29, 12, 0, 0), Drag(25, 11, 35, 15)}, TRect(10, 5, 36, 15)},
        GrowCase{"ShiftArrows",
                 {{FakeDriver::KeyEvent(kbCtrlF5)},
                  Keys(kbLeft, 10, kbShift),
                  Keys(kbUp, 5, kbShift),
                  {FakeDriver::KeyEvent(kbEnter)}},
                 TRect(10, 5, 26, 11)},
        GrowCase{"SmallScreenAndBack", {{Resize(20, 5)}, {Resize(80, 25)}}, TRect(10, 5, 30, 12)},
        GrowCase{"SmallerScreensThenLarger",
                 {{Resize(50, 10)}, {Resize(30, 8)}, {Resize(1, 1)}, {Resize(100, 40)}},
                 TRect(10, 5, 50, 27)},
        GrowCase{"NarrowThenBack", {{Resize(66, 25)}, {Resize(80, 25)}}, TRect(10, 5, 30, 12)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameworkWindow, AWindowLargerThanTheScreenKeepsItsSizeWhenMovedAndUnzoomed) {
  FakeDriver driver;
  TApplication app(driver);
  // 82 columns on an 80-column screen. The window goes into the app and not the desktop, so its
  // rows are screen rows and zooming fills all 25 of them.
  auto* w = new TWindow(TRect(-1, 1, 81, 26), "W", 0);
  app.Insert(w);
  const int title_x = 10;
  TRect moved, zoomed;
  auto down = [](int x, int y) { return FakeDriver::Mouse(InputKind::kMouseDown, x, y); };
  auto move = [](int x, int y) { return FakeDriver::Mouse(InputKind::kMouseMove, x, y); };
  auto up = [](int x, int y) { return FakeDriver::Mouse(InputKind::kMouseUp, x, y, 0); };
  driver.Then({down(title_x, 1), move(title_x + 2, 3), up(title_x + 2, 3)})
      .Check([&] { moved = w->GetBounds(); })
      .Key(kbF5)
      .Check([&] { zoomed = w->GetBounds(); })
      .Key(kbF5)
      .Key(kbAltX);
  app.Run();
  EXPECT_EQ(moved, TRect(1, 3, 83, 28));
  EXPECT_EQ(zoomed, TRect(0, 0, 80, 25));
  // Unzooming must bring back the moved position together with the full 82 x 25 size, not one cut
  // down to the screen.
  EXPECT_EQ(w->GetBounds(), moved);
}

TEST(FrameworkWindow, CtrlF5MovesAndSizesByKeysAndEscUndoes) {
  FakeDriver driver;
  TApplication app(driver);
  auto* w = new TWindow(TRect(10, 5, 30, 12), "W", 1);
  TProgram::DeskTop->Insert(w);
  // From (10,5,30,12), Right and Down move the window to (11,6,31,13), and Shift+Right widens it
  // to (11,6,32,13), which Enter keeps. The second round moves it with End, and Esc has to return
  // it to exactly these bounds.
  TRect after_enter;
  driver.Key(kbCtrlF5)
      .Key(kbRight)
      .Key(kbDown)
      .Key(kbRight, kbShift)
      .Key(kbEnter)
      .Check([&] { after_enter = w->GetBounds(); })
      .Key(kbCtrlF5)
      .Key(kbEnd)
      .Key(kbEsc)
      .Key(kbAltX);
  app.Run();
  EXPECT_EQ(after_enter, TRect(11, 6, 32, 13));
  EXPECT_EQ(w->GetBounds(), after_enter);
}

}  // namespace
}  // namespace framework_test
