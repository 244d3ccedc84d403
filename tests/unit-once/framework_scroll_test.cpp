// Scroll bars and the scroller: keys, wheel, mouse on arrows, page areas and thumb, set-limit.
#include <gtest/gtest.h>

#include <memory>

#include "framework/framework.h"
#include "framework_fake_driver.h"

namespace framework_test {
namespace {

using console::InputKind;

// A 40 x 12 window at the desktop's top-left (screen row 1) with keyboard bars and a 38 x 10
// scroller over 100 rows: vertical range 0..90, page step 9; nothing to scroll sideways.
class FrameworkScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<TApplication>(driver_);
    window_ = new TWindow(TRect(0, 0, 40, 12), "W", 0);
    h_ = window_->StandardScrollBar(sbHorizontal | sbHandleKeyboard);
    v_ = window_->StandardScrollBar(sbVertical | sbHandleKeyboard);
    scroller_ = new TScroller(TRect(1, 1, 39, 11), h_, v_);
    window_->Insert(scroller_);
    TProgram::DeskTop->Insert(window_);
    scroller_->SetLimit(0, 100);
  }

  // Sends a key through the whole program; answers whether some view consumed it.
  bool Press(std::uint16_t key) {
    TEvent e;
    e.What = evKeyDown;
    e.KeyDown.KeyCode = key;
    e.KeyDown.CharCode = static_cast<std::uint8_t>(key & 0xFF);
    app_->HandleEvent(e);
    return e.What == evNothing;
  }

  FakeDriver driver_;
  std::unique_ptr<TApplication> app_;
  TWindow* window_ = nullptr;
  TScrollBar* h_ = nullptr;
  TScrollBar* v_ = nullptr;
  TScroller* scroller_ = nullptr;
};

TEST_F(FrameworkScroll, SetLimitGivesRangesAndSteps) {
  EXPECT_EQ(v_->MinVal, 0);
  EXPECT_EQ(v_->MaxVal, 90);
  EXPECT_EQ(v_->PgStep, 9);
  EXPECT_EQ(v_->ArStep, 1);
  EXPECT_EQ(h_->MaxVal, 0);
  // Shorter than the view: nothing to scroll, and a value beyond the range comes back.
  scroller_->ScrollTo(0, 50);
  scroller_->SetLimit(0, 5);
  EXPECT_EQ(v_->MaxVal, 0);
  EXPECT_EQ(scroller_->Delta.y, 0);
  // A new size re-applies the limit.
  scroller_->SetLimit(0, 100);
  scroller_->ChangeBounds(TRect(1, 1, 39, 21));
  EXPECT_EQ(v_->MaxVal, 80);
  EXPECT_EQ(v_->PgStep, 19);
}

TEST_F(FrameworkScroll, BarsShowOnlyWhileTheScrollerIsActive) {
  EXPECT_TRUE(v_->GetState(sfVisible));
  TProgram::DeskTop->Insert(new TWindow(TRect(50, 0, 70, 10), "Other", 0));
  EXPECT_FALSE(window_->GetState(sfActive));
  EXPECT_FALSE(v_->GetState(sfVisible));
  window_->Select();
  EXPECT_TRUE(v_->GetState(sfVisible));
}

struct KeyCase {
  std::uint16_t key;
  int from, to;
  bool consumed;
};

class FrameworkScrollKeys : public FrameworkScroll,
                            public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FrameworkScrollKeys, KeysMoveTheVerticalBar) {
  const KeyCase& c = GetParam();
  scroller_->ScrollTo(0, c.from);
  EXPECT_EQ(Press(c.key), c.consumed);
  EXPECT_EQ(v_->Value, c.to);
  EXPECT_EQ(scroller_->Delta.y, c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FrameworkScrollKeys,
    ::testing::Values(KeyCase{kbDown, 0, 1, true}, KeyCase{kbUp, 5, 4, true},
                      KeyCase{kbUp, 0, 0, true}, KeyCase{kbPgDn, 0, 9, true},
                      KeyCase{kbPgUp, 20, 11, true}, KeyCase{kbPgDn, 85, 90, true},
                      KeyCase{kbCtrlPgDn, 3, 90, true}, KeyCase{kbCtrlPgUp, 50, 0, true},
                      KeyCase{kbEnd, 3, 90, true}, KeyCase{kbHome, 50, 0, true},
                      KeyCase{0x2D18 /* Ctrl-X */, 0, 1, true},
                      KeyCase{0x1205 /* Ctrl-E */, 7, 6, true},
                      // The horizontal bar has nothing to scroll: it
                      // leaves the key alone.
                      KeyCase{kbLeft, 7, 7, false}, KeyCase{kbCtrlRight, 7, 7, false}));

TEST_F(FrameworkScroll, HorizontalKeysWhenThereIsRoomSideways) {
  scroller_->SetLimit(100, 100);
  EXPECT_EQ(h_->MaxVal, 62);
  EXPECT_TRUE(Press(kbRight));
  EXPECT_TRUE(Press(kbCtrlRight));
  EXPECT_EQ(scroller_->Delta, (TPoint{1 + 37, 0}));
  EXPECT_TRUE(Press(kbCtrlLeft));
  EXPECT_EQ(h_->Value, 1);
}

TEST_F(FrameworkScroll, MouseOnArrowsPageAreaWheelAndThumb) {
  // The vertical bar is screen column 39, rows 2..11: arrow at 2, page area 3..10, arrow at 11.
  const int x = 39;
  auto down = [](int col, int row) { return FakeDriver::Mouse(InputKind::kMouseDown, col, row); };
  auto move = [](int col, int row) { return FakeDriver::Mouse(InputKind::kMouseMove, col, row); };
  auto up = [](int col, int row) { return FakeDriver::Mouse(InputKind::kMouseUp, col, row, 0); };
  auto wheel = [](InputKind kind) { return FakeDriver::Mouse(kind, 10, 5, 0); };
  int after_arrow = -1, after_page = -1, after_wheel = -1, after_wheel_up = -1, held = -1;
  driver_.Then(FakeDriver::Click(x, 11))
      .Check([&] { after_arrow = v_->Value; })
      .Then(FakeDriver::Click(x, 8))
      .Check([&] { after_page = v_->Value; })
      .Then({wheel(InputKind::kWheelDown)})
      .Check([&] { after_wheel = v_->Value; })
      .Then({wheel(InputKind::kWheelUp), wheel(InputKind::kWheelUp)})
      .Check([&] { after_wheel_up = v_->Value; })
      // Held on the down arrow, it repeats; released, it stops.
      .Then({down(x, 11)})
      .Idle(40)
      .Then({up(x, 11)})
      .Check([&] { held = v_->Value; })
      .Idle(5)
      // The thumb (at row 3 for value 0) dragged to bar row 5 and let go.
      .Check([&] { scroller_->ScrollTo(0, 0); })
      .Then({down(x, 3), move(x, 5), move(x, 7), up(x, 7)})
      .Key(kbAltX);
  app_->Run();
  EXPECT_EQ(after_arrow, 1);
  EXPECT_EQ(after_page, 10);
  EXPECT_EQ(after_wheel, 13);
  EXPECT_EQ(after_wheel_up, 7);
  // 40 pauses of 20 ms: the first repeat after 400 ms, then one every 50 ms.
  EXPECT_GT(held, 7 + 5);
  EXPECT_LT(held, 7 + 40);
  // Bar row 5 of 10 (thumb positions 1..8 for 0..90): ((5 - 1) * 90 + 3) / 7 = 51.
  EXPECT_EQ(v_->Value, 51);
  EXPECT_EQ(scroller_->Delta.y, 51);
}

}  // namespace
}  // namespace framework_test
