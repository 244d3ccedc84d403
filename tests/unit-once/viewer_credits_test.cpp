// The rotating credits, driven by a fake clock: which frames are drawn, when, and with what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/credits.h"

namespace {

// The top row as the writes leave it: a character and a colour index per column.
struct Bar {
  static constexpr int kWidth = 80;
  std::string chars = std::string(kWidth, ' ');
  std::string colours = std::string(kWidth, '1');
  int writes = 0;

  void Write(int x, const ByteString& text, std::uint8_t colour) {
    ++writes;
    for (std::size_t i = 0; i < text.size() && x + static_cast<int>(i) < kWidth; ++i) {
      chars[x + i] = text[i] == 0 ? '.' : static_cast<char>(text[i]);  // 0 shows as '.' here
      colours[x + i] = static_cast<char>('0' + colour);
    }
  }
};

// a + b modulo 2^32, as the clock itself counts.
std::int32_t Wrap(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

struct FakeClock {
  std::int32_t now = 0;
  int reads = 0;
  std::int32_t operator()() {
    ++reads;
    return now;
  }
};

class ViewerCredits : public ::testing::Test {
 protected:
  void SetUp() override {
    CreditTick = 0;
    CreditIndex = 3;
    HighlightPos = 1;
  }
  // One idle call at the clock's time; true when it drew a frame.
  bool Idle() {
    const int before = bar.writes;
    RotateCredits(clock,
                  [this](int x, const ByteString& t, std::uint8_t c) { bar.Write(x, t, c); });
    return bar.writes != before;
  }
  // Advances the clock by ms and makes one idle call.
  bool After(std::int32_t ms) {
    clock.now = Wrap(clock.now, ms);
    return Idle();
  }

  FakeClock clock;
  Bar bar;
};

// The credits' state as the program loads it, taken before any test can have changed it: the
// globals have constant initializers, so they hold their values before this initializer runs.
const std::int32_t kTickAtLoad = CreditTick;
const std::uint8_t kIndexAtLoad = CreditIndex;
const std::uint8_t kHighlightAtLoad = HighlightPos;

TEST(ViewerCreditsAtLoad, StartOnTheThirdTextWithTheHighlightOnColumnOne) {
  EXPECT_EQ(kTickAtLoad, 0);
  EXPECT_EQ(kIndexAtLoad, 3);
  EXPECT_EQ(kHighlightAtLoad, 1);
}

TEST(ViewerCreditsText, LengthsAndLayout) {
  const std::size_t lengths[] = {37, 39, 37};
  for (int n = 1; n <= 3; ++n) {
    const std::string_view t = CreditText(n);
    EXPECT_EQ(t.size(), lengths[n - 1]) << n;
    EXPECT_EQ(t.substr(0, 2), "[ ") << n;
    EXPECT_EQ(t.substr(t.find_last_not_of(' ') - 1, 2), " ]") << n;
    EXPECT_EQ(t.data()[t.size()], '\0');
  }
  EXPECT_EQ(CreditText(2).substr(37), "  ");
  EXPECT_NE(CreditText(1).find("quire"), std::string_view::npos);
}

TEST_F(ViewerCredits, FirstFramesShowTextThreeThenTextOneFromItsRightEnd) {
  clock.now = 100000;
  ASSERT_TRUE(Idle());
  EXPECT_EQ(bar.chars.substr(0, 37), CreditText(3));
  EXPECT_EQ(bar.colours.substr(0, 38), "232" + std::string(35, '1'));
  EXPECT_EQ(CreditIndex, 1);
  EXPECT_EQ(HighlightPos, 36);
  EXPECT_EQ(CreditTick, 100000);

  EXPECT_FALSE(After(299));
  ASSERT_TRUE(After(1));
  EXPECT_EQ(bar.chars.substr(0, 37), CreditText(1));
  EXPECT_EQ(bar.chars[37], '.');  // the terminating zero, one column past the text
  EXPECT_EQ(bar.colours.substr(35, 3), "232");
  EXPECT_EQ(bar.colours.substr(0, 35), std::string(35, '1'));
  EXPECT_EQ(HighlightPos, 35);
}

TEST_F(ViewerCredits, EachTextShowsForItsLengthLessOneFramesInTurn) {
  clock.now = 5000;
  ASSERT_TRUE(Idle());  // the last frame of text 3
  struct Expect {
    int text;
    int frames;
  } cycle[] = {{1, 36}, {2, 38}, {3, 36}, {1, 36}};
  for (const Expect& e : cycle) {
    for (int f = 0; f < e.frames; ++f) {
      ASSERT_EQ(CreditIndex, e.text);
      ASSERT_TRUE(After(300));
      const int centre = e.frames - f;
      EXPECT_EQ(bar.chars.substr(0, CreditText(e.text).size()), CreditText(e.text));
      EXPECT_EQ(bar.colours.substr(centre - 1, 3), "232") << e.text << " frame " << f;
      EXPECT_EQ(bar.colours.substr(0, centre - 1), std::string(centre - 1, '1'));
    }
  }
}

TEST_F(ViewerCredits, ColumnsPastAShorterTextKeepWhatTheLongerOneLeft) {
  clock.now = 1000;
  Idle();
  while (CreditIndex != 2) After(300);
  // Text 2's first frame puts the colour-2 zero on column 39.
  ASSERT_TRUE(After(300));
  while (CreditIndex != 3) After(300);
  ASSERT_TRUE(After(300));  // text 3's first frame
  // Column 37 is text 3's own zero; 38 and 39 are what text 2 left.
  EXPECT_EQ(bar.chars.substr(37, 3), ". .");
  EXPECT_EQ(bar.colours.substr(37, 3), "212");
  EXPECT_EQ(bar.chars.substr(40), std::string(40, ' '));  // the marquee never clears the bar
}

TEST_F(ViewerCredits, NeverSoonerThan300MsExceptAfterTheClockWentBack) {
  struct Step {
    std::int32_t advance;
    bool draws;
  } steps[] = {
      {0, true},     {1, false},  {298, false},  {1, true},  {299, false},
      {1, true},     {-1, false}, {-298, false}, {-1, true},  // back by 300: at once
      {-5000, true}, {10, false}, {290, true},
  };
  clock.now = 70000;
  for (const Step& s : steps) {
    EXPECT_EQ(After(s.advance), s.draws) << "at " << clock.now;
  }
}

TEST_F(ViewerCredits, AClockThatWrapsStillPaces) {
  clock.now = INT32_MAX - 100;
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(After(200));  // wraps past INT32_MAX
  EXPECT_TRUE(After(100));
  clock.now = Wrap(CreditTick, INT32_MIN);  // as far away as the clock can be
  EXPECT_TRUE(Idle());
}

TEST_F(ViewerCredits, AFrameTakesAFreshReadingAfterDrawingAndNoneWhenNotDue) {
  clock.now = 1000;
  Idle();
  EXPECT_EQ(clock.reads, 2);
  After(10);
  EXPECT_EQ(clock.reads, 3);
}

TEST_F(ViewerCredits, TheDOSClockJustAfterMidnightWaitsForItsFirstFrame) {
  clock.now = 299;
  EXPECT_FALSE(Idle());
  clock.now = 300;
  EXPECT_TRUE(Idle());
}

}  // namespace
