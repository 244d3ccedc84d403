// quire-convert's terminal images in real terminals under Xvfb, against the PNG writer's
// picture: found in the screenshot within 1 a channel as sixel in xterm -ti vt340 (sixel
// colours are percentages), exactly as kitty's image, and as text in a plain xterm, which shows
// no images; a picture taller than xterm's largest image comes in strips that meet without a
// seam.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "xvfb_test.h"

namespace {

namespace fs = std::filesystem;

class TerminalImages : public xvfb::DisplayTest {
 protected:
  // Our fixture: every foreground on every background in blocks, shades and letters, rows of
  // it; and its PNG as quire-convert draws it.
  // true_colour: 24-bit colours instead, 8 x 6 foregrounds and 8 backgrounds, fewer than the
  // 256 sixel registers the writer takes.
  std::string Fixture(int rows, int columns = 24, bool true_colour = false) {
    std::string art;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const int fg = (c + r) % 16, bg = (c / 3 + r) % 8;
        if (true_colour) {
          const auto rgb = [](int red, int green, int blue) {
            return std::to_string(red) + ";" + std::to_string(green) + ";" + std::to_string(blue);
          };
          art += "\x1b[38;2;" + rgb(30 * (c % 8) + 15, 50 * (r % 6), 200) + "m\x1b[48;2;" +
                 rgb(10, 32 * bg, 255 - 32 * bg) + "m";
        } else {
          art += "\x1b[0;" + std::string(fg >= 8 ? "1;" : "") + std::to_string(30 + fg % 8) + ";" +
                 std::to_string(40 + bg) + "m";
        }
        art +=
            "\xdb\xb1\xb0"
            "A"[(c + r) % 4];
      }
      art += "\x1b[0m\r\n";
    }
    const std::string name = dir_ + "/art" + std::to_string(rows) + ".ans";
    std::ofstream(name, std::ios::binary) << art;
    const std::string png = dir_ + "/art" + std::to_string(rows) + ".png";
    width_ = " --width " + std::to_string(columns);
    const std::string command = std::string("'") + QUIRE_CONVERT + "' --to png" + width_ + " -o '" +
                                png + "' '" + name + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    want_ = xvfb::ReadPng(png);
    return name;
  }

  // quire-convert in the terminal; the marker file is there once it ended.
  std::string Command(const std::string& to, const std::string& art) {
    return std::string("'") + QUIRE_CONVERT + "' --to " + to + width_ + " '" + art + "'; touch '" +
           dir_ + "/done'; sleep 600";
  }
  bool Done() const { return fs::exists(dir_ + "/done"); }

  std::string width_;  // the fixture's columns, as --width says them
  xvfb::Pixels want_;
};

TEST_F(TerminalImages, SixelInXtermVt340IsThePictureWithinOne) {
  RequireTerminal("xterm");
  const std::string art = Fixture(6);
  xvfb::TerminalWindow xterm(display_, xvfb::Emulator::kXtermSixel, 120, 40, Command("sixel", art));
  const xvfb::Pixels shot =
      display_.ShotWhen([&](const xvfb::Pixels& p) { return xvfb::Find(p, want_, 1).has_value(); });
  EXPECT_TRUE(xvfb::Find(shot, want_, 1)) << "the picture is not on the screen";
  EXPECT_FALSE(xvfb::Find(shot, want_, 0)) << "exact: then the test no longer shows the tolerance";
}

// 24-bit colours get registers of their own: the picture within 1 too.
TEST_F(TerminalImages, SixelOfTwentyFourBitColoursInXtermVt340) {
  RequireTerminal("xterm");
  const std::string art = Fixture(6, 24, true);
  xvfb::TerminalWindow xterm(display_, xvfb::Emulator::kXtermSixel, 120, 40, Command("sixel", art));
  const xvfb::Pixels shot =
      display_.ShotWhen([&](const xvfb::Pixels& p) { return xvfb::Find(p, want_, 1).has_value(); });
  EXPECT_TRUE(xvfb::Find(shot, want_, 1)) << "the picture is not on the screen";
}

TEST_F(TerminalImages, KittyShowsThePictureExactly) {
  RequireTerminal("kitty");
  const std::string art = Fixture(6);
  xvfb::TerminalWindow kitty(display_, xvfb::Emulator::kKitty, 100, 30, Command("kitty", art));
  const xvfb::Pixels shot =
      display_.ShotWhen([&](const xvfb::Pixels& p) { return xvfb::Find(p, want_, 0).has_value(); });
  EXPECT_TRUE(xvfb::Find(shot, want_, 0)) << "the picture is not on the screen";
}

// auto asks the terminal: each shows the picture its own way, a plain xterm as text cells.
TEST_F(TerminalImages, AutoPicksWhatEachTerminalShows) {
  RequireTerminal("xterm");
  RequireTerminal("kitty");
  const std::string art = Fixture(6);
  {
    xvfb::TerminalWindow xterm(display_, xvfb::Emulator::kXtermSixel, 120, 40,
                               Command("auto", art));
    const xvfb::Pixels shot = display_.ShotWhen(
        [&](const xvfb::Pixels& p) { return xvfb::Find(p, want_, 1).has_value(); });
    EXPECT_TRUE(xvfb::Find(shot, want_, 1)) << "xterm -ti vt340: no sixel picture";
  }
  fs::remove(dir_ + "/done");
  {
    xvfb::TerminalWindow kitty(display_, xvfb::Emulator::kKitty, 100, 30, Command("auto", art));
    const xvfb::Pixels shot = display_.ShotWhen(
        [&](const xvfb::Pixels& p) { return xvfb::Find(p, want_, 0).has_value(); });
    EXPECT_TRUE(xvfb::Find(shot, want_, 0)) << "kitty: no picture";
  }
  fs::remove(dir_ + "/done");
  {
    // Text in xterm's own colours (its red is cd0000, the VGA's aa0000), and no image.
    xvfb::TerminalWindow xterm(display_, xvfb::Emulator::kXterm, 120, 40, Command("auto", art));
    const xvfb::Pixels shot = display_.ShotWhen(
        [&](const xvfb::Pixels& p) { return Done() && xvfb::HasColour(p, 0xCD0000); });
    EXPECT_TRUE(Done()) << "quire-convert did not end";
    EXPECT_TRUE(xvfb::HasColour(shot, 0xCD0000)) << "no text in xterm's colours";
    EXPECT_FALSE(xvfb::Find(shot, want_, 1)) << "an image in a terminal without graphics";
  }
}

// 150 rows of 16 pixels: strips of whole cells no taller than the screen less the cursor's line
// (xterm: 59 lines of 13 pixels, kitty: 29 of 20); the last of them and the seam above it are on
// the screen at the end, exact (sixel within 1).
TEST_F(TerminalImages, TallPicturesComeInStripsThatMeet) {
  RequireTerminal("xterm");
  RequireTerminal("kitty");
  const std::string art = Fixture(150);
  const int height = want_.height;  // 2400 pixels
  struct Case {
    xvfb::Emulator emulator;
    const char* to;
    int cols, rows, strip, tolerance;
  };
  for (const Case& c : {Case{xvfb::Emulator::kXtermSixel, "sixel", 120, 60, 59 * 13, 1},
                        Case{xvfb::Emulator::kKitty, "kitty", 100, 30, 29 * 20, 0}}) {
    SCOPED_TRACE(c.to);
    fs::remove(dir_ + "/done");
    xvfb::TerminalWindow window(display_, c.emulator, c.cols, c.rows, Command(c.to, art));
    const int last = height - height % c.strip;
    const xvfb::Pixels tail = xvfb::Crop(want_, 0, last - 300, want_.width, height - last + 300);
    const xvfb::Pixels shot = display_.ShotWhen([&](const xvfb::Pixels& p) {
      return Done() && xvfb::Find(p, tail, c.tolerance).has_value();
    });
    EXPECT_TRUE(xvfb::Find(shot, tail, c.tolerance))
        << "the picture's end and its last seam are not whole";
  }
}

// 200 columns in a screen of 120: the part that fits shows whole, and no image is piled up at
// the right edge.
TEST_F(TerminalImages, WidePicturesShowWhatFits) {
  RequireTerminal("xterm");
  const std::string art = Fixture(6, 200);
  xvfb::TerminalWindow xterm(display_, xvfb::Emulator::kXtermSixel, 120, 40, Command("sixel", art));
  const xvfb::Pixels left = xvfb::Crop(want_, 0, 0, 720, want_.height);
  const xvfb::Pixels shot = display_.ShotWhen(
      [&](const xvfb::Pixels& p) { return Done() && xvfb::Find(p, left, 1).has_value(); });
  // A tile put past the edge would have been piled up at the last column, over this part.
  EXPECT_TRUE(xvfb::Find(shot, left, 1)) << "the picture's left part is not on the screen whole";
}

}  // namespace
