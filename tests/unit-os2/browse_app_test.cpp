// quire-browse's application on a scripted terminal: the layout on common terminal sizes as text
// pictures, the keys people bring from less, ranger and mc, and how often an idle browser wakes.
#include "browse/browse_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "browse/list_model.h"
#include "browse_app_fixture.h"
#include "console/console.h"
#include "console/recording_sink.h"
#include "formats_fixture.h"

namespace {

using framework_test::FakeDriver;
using framework_test::LoadingDriver;

// An ANSI picture of one line with a SAUCE record naming its title, author and group.
std::string Art(const std::string& text, const std::string& title, const std::string& author,
                const std::string& group) {
  RecordFields f;
  f.title = title;
  f.author = author;
  f.group = group;
  const Bytes all = Concat({ToBytes("\x1b[1;33m" + text + "\x1b[0m\r\n\x1a"), Record(f)});
  return std::string(all.begin(), all.end());
}

class BrowseApp : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.path() + "/sub");
    dir_.MakeFile("sub/INSIDE.ANS", Art("inside", "Inside", "Someone", "Crew"));
    const char* names[] = {"ACID-01.ANS", "BLOCKTRONICS.ANS", "CIA-02.ANS", "DARK.ANS",
                           "EMPIRE.ANS",  "FIRE-03.ANS",      "GRIP.ANS",   "HYPE.ANS",
                           "ICE-04.ANS",  "JED.ANS",          "KRAZE.ANS",  "LEGEND.ANS"};
    int i = 0;
    for (const char* name : names) {
      dir_.MakeFile(name, Art(std::string("piece ") + name, std::string("Title of ") + name,
                              "Artist " + std::to_string(i), "Group " + std::to_string(i)));
      ++i;
    }
    dir_.MakeFile("NOTES.PNG", "\x89PNG\r\n\x1a\n not a picture the list shows");
    dir_.MakeFile("ZED.ANS", Art("last piece", "The Last", "Zed", "Zeds"));
  }

  // Runs the browser on the folder at the driver's size with its script, until it quits.
  void Run(LoadingDriver& driver, std::string start = {}) {
    framework_test::RunBrowser(driver, start.empty() ? dir_.path() : start, app_);
  }

  // Holds the script until the preview and the SAUCE columns in view are loaded.
  void Settled(LoadingDriver& d) { framework_test::Settled(d, app_); }

  // Rows y0..y1-1 of the screen last shown, as glyphs.
  static std::vector<std::string> Rows(const FakeDriver& d, int y0, int y1) {
    return framework_test::CharPicture(d.shown, d.shown_width, 0, y0, d.shown_width, y1);
  }

  TempDir dir_;
  browse::BrowseApp* app_ = nullptr;
};

// 80 x 25: twelve entries in the list, the SAUCE columns beside names sized to the longest one
// in view, cut with » where they do not fit; the preview and the info panel below.
TEST_F(BrowseApp, EightyByTwentyFiveShowsTwelveEntriesWithTheirSauce) {
  LoadingDriver driver(80, 25);
  std::vector<std::string> list;
  driver.Key(kbDown);
  Settled(driver);
  driver.Check([&] { list = Rows(driver, 1, 15); }).Key(kbEsc);
  Run(driver);
  EXPECT_EQ(list,
            (std::vector<std::string>{
                "║ Name                 Size Title                  Author        Group         ║",
                "║ ../                                                                          ║",
                "║ sub/                <DIR>                                                    ║",
                "║ ACID-01.ANS           159 Title of ACID-01.ANS   Artist 0      Group 0       ║",
                "║ BLOCKTRONICS.ANS      164 Title of BLOCKTRONICS» Artist 1      Group 1       ║",
                "║ CIA-02.ANS            158 Title of CIA-02.ANS    Artist 2      Group 2       ║",
                "║ DARK.ANS              156 Title of DARK.ANS      Artist 3      Group 3       ║",
                "║ EMPIRE.ANS            158 Title of EMPIRE.ANS    Artist 4      Group 4       ║",
                "║ FIRE-03.ANS           159 Title of FIRE-03.ANS   Artist 5      Group 5       ║",
                "║ GRIP.ANS              156 Title of GRIP.ANS      Artist 6      Group 6       ║",
                "║ HYPE.ANS              156 Title of HYPE.ANS      Artist 7      Group 7       ║",
                "║ ICE-04.ANS            158 Title of ICE-04.ANS    Artist 8      Group 8       ║",
                "║ JED.ANS               155 Title of JED.ANS       Artist 9      Group 9       ║",
                "╚══════════════════════════════════════════════════════════════════════════════╝",
            }));
}

bool Holds(const std::vector<std::string>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(),
                     [&text](const std::string& r) { return r.find(text) != std::string::npos; });
}

// Common terminal sizes: at least twelve entries and, from 80 columns up, the SAUCE title,
// author and group of every piece in view (short names leave them the room).
TEST_F(BrowseApp, CommonSizesShowTwelveEntriesAndTheSauceColumns) {
  struct Size {
    int w, h;
    bool side_by_side;
  };
  const Size sizes[] = {{80, 25, false},  {100, 25, false}, {100, 30, false}, {120, 40, false},
                        {132, 43, false}, {150, 40, true},  {160, 50, true},  {200, 60, true}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    LoadingDriver driver(size.w, size.h);
    std::vector<std::string> screen;
    Settled(driver);
    driver.Check([&] { screen = Rows(driver, 0, size.h); }).Key(kbEsc);
    Run(driver);
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(size.h));
    EXPECT_TRUE(Holds(screen, "Title") && Holds(screen, "Author") && Holds(screen, "Group"));
    // The twelfth entry after the way up and the sub-folder.
    EXPECT_TRUE(Holds(screen, "JED.ANS"));
    for (int i = 0; i < 10; ++i) {
      EXPECT_TRUE(Holds(screen, "Artist " + std::to_string(i) + " ")) << i;
      EXPECT_TRUE(Holds(screen, "Group " + std::to_string(i) + " ")) << i;
    }
    EXPECT_TRUE(Holds(screen, "Title of ACID"));
    // Side by side, the preview's frame starts on the top row beside the list's.
    const bool side_by_side = screen[0].find("┌") != std::string::npos;
    EXPECT_EQ(side_by_side, size.side_by_side);
  }
}

// An idle browser wakes at most once a second; play wakes as often as it draws.
TEST_F(BrowseApp, IdleWakesOnceASecondAndPlayWakesToDraw) {
  LoadingDriver driver(80, 25);
  std::size_t idle_from = 0, idle_to = 0, play_from = 0, play_to = 0;
  std::uint32_t idle_start = 0, idle_end = 0;
  Settled(driver);
  driver.Check([&] {
    idle_from = driver.timeouts.size();
    idle_start = driver.now;
  });
  driver.Idle(30).Check([&] {
    idle_to = driver.timeouts.size();
    idle_end = driver.now;
  });
  // Play the first piece.
  driver.Key(kbDown).Key(kbDown).Key(kbDown);
  Settled(driver);
  driver.Key('p').Check([&] { play_from = driver.timeouts.size(); });
  driver.Idle(10).Check([&] { play_to = driver.timeouts.size(); });
  driver.Key(kbEsc).Key(kbEsc);
  Run(driver);

  int wakes = 0;
  for (std::size_t i = idle_from; i < idle_to; ++i) wakes += driver.timeouts[i] > 0;
  EXPECT_GE(wakes, 30);
  // The fake clock moves only while waiting: 30 waits took at least 30 seconds.
  EXPECT_LE(wakes * 1000, static_cast<int>(idle_end - idle_start));
  for (std::size_t i = play_from; i < play_to; ++i) {
    EXPECT_LE(driver.timeouts[i], TProgram::kIdleWaitMs) << i;
  }
  EXPECT_GE(play_to - play_from, 10u);
}

// Keys from other pagers: l and h open and go up in the list, ? is the help; in the full view
// n and p walk the folder's pictures (passing by what is not one) without going back.
TEST_F(BrowseApp, KeysFromOtherPagers) {
  LoadingDriver driver(80, 25);
  std::vector<std::string> in_sub, up, help, after_help, back;
  std::vector<std::string> footers;
  auto footer = [&] { footers.push_back(Rows(driver, 24, 25)[0]); };
  driver.Key(kbDown).Key('l');
  Settled(driver);
  driver.Check([&] { in_sub = Rows(driver, 0, 15); });
  driver.Key('h');
  Settled(driver);
  driver.Check([&] { up = Rows(driver, 0, 15); });
  driver.Key('?').Check([&] { help = Rows(driver, 0, 25); });
  driver.Key(kbEsc).Check([&] { after_help = Rows(driver, 0, 25); });
  // LEGEND.ANS, the last piece before NOTES.PNG and ZED.ANS, in full.
  driver.Key(kbEnd).Key(kbUp).Key(kbUp).Key(kbEnter);
  for (char key : {'\0', 'n', 'n', 'p', 'p'}) {
    // n passes NOTES.PNG by; ZED.ANS is the last, so the second n stays there.
    if (key != 0) driver.Key(static_cast<std::uint16_t>(key));
    Settled(driver);
    // A pass more, for what the load left to do (Enter opens the full view once loaded).
    driver.Then({}).Check(footer);
  }
  driver.Key(kbEsc);
  Settled(driver);
  driver.Check([&] { back = Rows(driver, 0, 15); });
  driver.Key(kbEsc);
  Run(driver);

  EXPECT_TRUE(Holds(in_sub, "INSIDE.ANS"));
  EXPECT_TRUE(Holds(up, "ACID-01.ANS") && !Holds(up, "INSIDE.ANS"));
  EXPECT_TRUE(Holds(help, "Keys") && Holds(help, "n p  next, previous picture in the list"));
  EXPECT_FALSE(Holds(after_help, "Keys"));
  ASSERT_EQ(footers.size(), 5u);
  const char* shown[] = {"LEGEND.ANS", "ZED.ANS", "ZED.ANS", "LEGEND.ANS", "KRAZE.ANS"};
  for (std::size_t i = 0; i < footers.size(); ++i) {
    EXPECT_EQ(footers[i].rfind(std::string(" ") + shown[i] + "  ", 0), 0u) << footers[i];
  }
  // Back in the list, the piece last shown is selected and previewed.
  EXPECT_TRUE(Holds(back, "KRAZE.ANS"));
}

// z gives the room to the preview and the info panel (every SAUCE line of the piece) and back to
// the list (its twelve entries); the status line names the key.
TEST_F(BrowseApp, ZMovesTheRoomBetweenTheListAndThePreview) {
  LoadingDriver driver(80, 25);
  std::vector<std::vector<std::string>> screens;
  auto shot = [&] { screens.push_back(Rows(driver, 0, 25)); };
  driver.Key(kbDown).Key(kbDown).Key(kbDown);
  for (char key : {'\0', 'z', 'z'}) {
    if (key != 0) driver.Key(static_cast<std::uint16_t>(key));
    Settled(driver);
    driver.Check(shot);
  }
  driver.Key(kbEsc);
  Run(driver);
  ASSERT_EQ(screens.size(), 3u);
  for (std::size_t i : {0u, 2u}) {
    EXPECT_TRUE(Holds(screens[i], "JED.ANS")) << i;
    EXPECT_FALSE(Holds(screens[i], "Date     1996-07-04")) << i;
  }
  EXPECT_FALSE(Holds(screens[1], "JED.ANS"));
  EXPECT_TRUE(Holds(screens[1], "Date     1996-07-04"));
  EXPECT_TRUE(Holds(screens[1], "Type     Character / ANSi"));
  EXPECT_NE(screens[0][24].find("Z Room"), std::string::npos) << screens[0][24];
}

}  // namespace
