// The browser's keys never wait for loading: previews load on a worker after the keys typed so
// far are handled, a burst of moves loads only where it ends, Esc is answered while a huge entry
// loads, and what a selection left behind loads is never shown. Driven by the scripted terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "archive_fixture.h"
#include "browse/browse_app.h"
#include "browse/list_model.h"
#include "browse_app_fixture.h"
#include "console/recording_sink.h"
#include "formats_fixture.h"

namespace {

using framework_test::FakeDriver;
using framework_test::LoadingDriver;

// A few lines of ANSI that say `text` in bright green.
std::string Art(const std::string& text) {
  return "\x1b[1;32m" + text + "\x1b[0m\r\n";
}

std::string ScreenText(const FakeDriver& d) {
  std::string text;
  for (const std::string& row :
       framework_test::CharPicture(d.shown, d.shown_width, 0, 0, d.shown_width, d.shown_height))
    text += row + "\n";
  return text;
}

class BrowseLoading : public ::testing::Test {
 protected:
  // Runs the app on the folder with the script `build` writes; the script ends by quitting.
  void Run(const std::function<void(LoadingDriver&, browse::BrowseApp*&)>& build, int cols = 100,
           int rows = 30) {
    browse::ListModel model;
    ASSERT_EQ(model.Open(dir_.path()).error, "");
    console::RecordingSink sink;
    console::Console console(sink, 80, 25);
    LoadingDriver driver(cols, rows);
    browse::BrowseApp* app = nullptr;
    build(driver, app);
    browse::BrowseApp the_app([&driver]() -> console::TerminalDriver& { return driver; }, console,
                              model, false, 0);
    app = &the_app;
    the_app.Run();
    EXPECT_TRUE(driver.ScriptDone());
  }

  // Holds the script until the selection's preview is shown.
  static void Loaded(LoadingDriver& d, browse::BrowseApp*& app) {
    d.Check([&d, &app] { d.HoldUntil([&app] { return !app->PreviewLoading(); }); });
  }

  static console::InputEvent Key(std::uint16_t code) { return FakeDriver::KeyEvent(code); }

  TempDir dir_;
};

TEST_F(BrowseLoading, ABurstOfMovesLoadsOnlyThePreviewWhereItEnds) {
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(10 + i);
    dir_.MakeFile("art" + n + ".ans", Art("picture number " + n));
  }
  std::size_t before = 0;
  Run([&](LoadingDriver& d, browse::BrowseApp*& app) {
    d.Key(kbDown);  // from ".." to the first picture
    Loaded(d, app);
    d.Check([&] {
      before = app->PreviewsStarted();
      EXPECT_NE(ScreenText(d).find("picture number 10"), std::string::npos) << ScreenText(d);
    });
    // Ten Downs typed at once: one preview, of the eleventh picture.
    d.Then(std::vector<console::InputEvent>(10, Key(kbDown)));
    Loaded(d, app);
    d.Check([&] {
      EXPECT_EQ(app->PreviewsStarted(), before + 1);
      const std::string screen = ScreenText(d);
      EXPECT_NE(screen.find("picture number 20"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("picture number 19"), std::string::npos) << screen;
    });
    d.Key(kbEsc);
  });
}

// The list draws at once with its SAUCE columns blank; the records come in at idle.
TEST_F(BrowseLoading, TheSauceColumnsFillInWithoutHoldingTheList) {
  RecordFields fields;
  fields.title = "Lagoon Title";
  const Bytes art = Concat({ToBytes(Art("lagoon")), ToBytes("\x1a"), Record(fields)});
  dir_.MakeFile("lagoon.ans", std::string(art.begin(), art.end()));
  Run(
      [&](LoadingDriver& d, browse::BrowseApp*&) {
        // The first screen is shown before any idle pass: the name, not yet the title.
        d.Check([&] {
          const std::string screen = ScreenText(d);
          EXPECT_NE(screen.find("lagoon.ans"), std::string::npos) << screen;
          EXPECT_EQ(screen.find("Lagoon Title"), std::string::npos) << screen;
        });
        d.Check([&] {
          d.HoldUntil([&] { return ScreenText(d).find("Lagoon Title") != std::string::npos; });
        });
        d.Key(kbEsc);
      },
      200, 30);  // wide enough for the title column
}

// 40 MB of colour changes: seconds of drawing, from a pack of a few hundred KB.
class BrowseHugeEntry : public BrowseLoading {
 protected:
  void SetUp() override {
    std::string huge;
    const std::string unit = "\x1b[1;31mA\x1b[0;44mB";
    while (huge.size() < (40u << 20)) huge += unit;
    const std::vector<std::uint8_t> zip = MakePack(PackFormat::kZip, {{"HUGE.ANS", huge}});
    dir_.MakeFile("a.zip", std::string(zip.begin(), zip.end()));
    dir_.MakeFile("b.ans", Art("small and quick"));
  }
};

TEST_F(BrowseHugeEntry, EscIsAnsweredWhileItLoadsAndItsPictureIsNeverShown) {
  Run([&](LoadingDriver& d, browse::BrowseApp*& app) {
    // Into the pack and down to the huge entry; its load starts at the next idle pass.
    d.Key(kbDown);
    d.Key(kbEnter);
    d.Key(kbDown);
    d.Idle(1);
    // Esc while it loads: the list goes up at once.
    d.Then({Key(kbEsc)}, [&] { EXPECT_TRUE(app->PreviewLoading()); });
    d.Check([&] {
      const std::string screen = ScreenText(d);
      EXPECT_NE(screen.find("b.ans"), std::string::npos) << screen;
    });
    // The small file's preview, and nothing of the huge one's.
    d.Key(kbDown);
    Loaded(d, app);
    d.Check([&] {
      const std::string screen = ScreenText(d);
      EXPECT_NE(screen.find("small and quick"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("ABAB"), std::string::npos) << screen;
    });
    // Back to the pack's entry and quit while it loads: leaving does not wait for it.
    d.Key(kbUp);
    d.Key(kbEnter);
    d.Key(kbEnd);
    d.Idle(1);
    d.Then({Key(kbEsc)}, [&] { EXPECT_TRUE(app->PreviewLoading()); });
    d.Key(kbEsc);
  });
}

}  // namespace
