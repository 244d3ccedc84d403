// quire-browse's pictures in real terminals under Xvfb, against the PNG writer's picture of the
// same file: the full view as sixel in xterm -ti vt340 (within 1 a channel) and as kitty's image
// (exactly) for ANSI art, an XBin with its own font and palette, an iCE piece and a 160-column
// piece scrolled right; plain xterm shows cells; and no picture stays behind when the full view
// closes or Ctrl-Z stops the browser, nor fails to come back with the continue. Keys are typed by
// xvfb-key-proxy, which runs the browser on a pty of its own inside the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sauce_fixture.h"
#include "xvfb_test.h"

namespace {

namespace fs = std::filesystem;

// 80 x 20 cells: every foreground on every background in blocks, shades and letters (a row
// wraps once its last column is written, so no line break between them).
std::string Ansi() {
  std::string art;
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 80; ++c) {
      const int fg = (c + r) % 16, bg = (c / 5 + r) % 8;
      art += "\x1b[0;" + std::string(fg >= 8 ? "1;" : "") + std::to_string(30 + fg % 8) + ";" +
             std::to_string(40 + bg) + "m";
      art += "\xdb\xb1\xb0\xdfQ"[(c + r) % 5];
    }
  }
  return art + "\x1b[0m";
}

// Blinking attributes on every background: iCE shows them as bright backgrounds.
std::string Ice() {
  std::string art;
  for (int r = 0; r < 12; ++r) {
    for (int c = 0; c < 80; ++c) {
      art += "\x1b[0;5;" + std::to_string(30 + (c + r) % 8) + ";" + std::to_string(40 + c / 10) +
             "m" + "\xdc\xb2X"[(c + r) % 3];
    }
  }
  art += "\x1b[0m";
  // An 80-column picture of 12 lines with iCE colours (flag 1), after the 0x1A that ends the art.
  return art + "\x1a" + Sauce("", "", 80, 0x01, art.size(), 12);
}

// An XBin of 60 x 10 with its own 8 x 12 font (a pattern a glyph) and palette.
std::string XBin() {
  const int w = 60, h = 10, font_height = 12;
  std::string x = "XBIN\x1a";
  x += static_cast<char>(w);
  x += '\0';
  x += static_cast<char>(h);
  x += '\0';
  x += static_cast<char>(font_height);
  x += '\x03';  // a palette and a font
  for (int i = 0; i < 16; ++i) {
    x += static_cast<char>((i * 4 + 3) % 64);
    x += static_cast<char>((63 - i * 3) % 64);
    x += static_cast<char>((i * 11) % 64);
  }
  for (int g = 0; g < 256; ++g)
    for (int y = 0; y < font_height; ++y)
      x += static_cast<char>((g * 37 + y * 11 + (g ^ y)) & 0xFF);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      x += static_cast<char>((r * 60 + c) % 256);
      x += static_cast<char>(((c + r) % 16) | ((r % 8) << 4));
    }
  return x;
}

// A BIN of 160 x 8 (BIN's width without SAUCE): stripes that tell every column apart.
std::string WideBin() {
  std::string bin;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 160; ++c) {
      bin += "\xdb\xb1#\xb0"[(c / 40 + r) % 4];
      bin += static_cast<char>((c % 15 + 1) | ((c / 20 % 8) << 4));
    }
  return bin;
}

class BrowsePixels : public xvfb::DisplayTest {
 protected:
  // Writes the piece and reads back its PNG as quire-convert draws it.
  std::string Piece(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string png = path + ".png";
    const std::string command =
        std::string("'") + QUIRE_CONVERT + "' --to png -o '" + png + "' '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    want_ = xvfb::ReadPng(png);
    return path;
  }
  // The browser on path in the terminal, keys typed by the proxy (see key_proxy.cpp).
  std::string Browse(const std::string& path, const std::string& keys = "") {
    return std::string("'") + QUIRE_KEY_PROXY + "' '" + dir_ + "' '" + keys + "' -- '" +
           QUIRE_BROWSE + "' '" + path + "'; sleep 600";
  }
  bool Stepped(int n) const { return fs::exists(dir_ + "/step-" + std::to_string(n)); }
  // Whether the shot holds the picture within tolerance, once the terminal has drawn it.
  bool Shows(const xvfb::Pixels& want, int tolerance) {
    shot_ = display_.ShotWhen(
        [&](const xvfb::Pixels& p) { return xvfb::Find(p, want, tolerance).has_value(); },
        std::chrono::seconds(30));
    return xvfb::Find(shot_, want, tolerance).has_value();
  }

  xvfb::Pixels want_, shot_;
};

TEST_F(BrowsePixels, TheFullViewIsThePieceInXtermSixelAndKitty) {
  RequireTerminal("xterm");
  RequireTerminal("kitty");
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"ANSI.ANS", Ansi()}, {"FONT.XB", XBin()}, {"ICE.ANS", Ice()}};
  for (const Case& c : cases) {
    const std::string path = Piece(c.name, c.bytes);
    ASSERT_FALSE(want_.empty()) << c.name;
    {
      xvfb::TerminalWindow xterm(display_, xvfb::Emulator::kXtermSixel, 120, 40, Browse(path));
      EXPECT_TRUE(Shows(want_, 1)) << c.name << " in xterm -ti vt340";
    }
    {
      xvfb::TerminalWindow kitty(display_, xvfb::Emulator::kKitty, 120, 40, Browse(path));
      EXPECT_TRUE(Shows(want_, 0)) << c.name << " in kitty";
    }
  }
}

TEST_F(BrowsePixels, AWidePieceScrolledRightShowsItsRightPart) {
  RequireTerminal("xterm");
  RequireTerminal("kitty");
  const std::string path = Piece("WIDE.BIN", WideBin());
  ASSERT_EQ(want_.width, 1280);
  // Right ten times: ten of the terminal's cells (6 pixels in xterm, 9 in kitty).
  std::string keys = "1500:";
  for (int i = 0; i < 10; ++i) keys += "\\e[C";
  struct Case {
    xvfb::Emulator emulator;
    int cell_width, tolerance;
  };
  for (const Case& c :
       {Case{xvfb::Emulator::kXtermSixel, 6, 1}, Case{xvfb::Emulator::kKitty, 9, 0}}) {
    fs::remove(dir_ + "/step-1");
    xvfb::TerminalWindow window(display_, c.emulator, 120, 40, Browse(path, keys));
    // The window's last 200 columns of pixels once scrolled, which reach past what it showed.
    const int shown = 120 * c.cell_width, moved = 10 * c.cell_width;
    const xvfb::Pixels right = xvfb::Crop(want_, shown + moved - 200, 0, 200, want_.height);
    const xvfb::Pixels left = xvfb::Crop(want_, 0, 0, moved, want_.height);
    shot_ = display_.ShotWhen([&](const xvfb::Pixels& p) {
      return Stepped(1) && xvfb::Find(p, right, c.tolerance) && !xvfb::Find(p, left, c.tolerance);
    });
    EXPECT_TRUE(xvfb::Find(shot_, right, c.tolerance)) << "cell width " << c.cell_width;
    EXPECT_FALSE(xvfb::Find(shot_, left, c.tolerance)) << "cell width " << c.cell_width;
  }
}

TEST_F(BrowsePixels, PlainXtermShowsCells) {
  RequireTerminal("xterm");
  const std::string path = Piece("ANSI.ANS", Ansi());
  xvfb::TerminalWindow xterm(display_, xvfb::Emulator::kXterm, 120, 40, Browse(path, "1:;3000:"));
  // The terminal's own glyphs: not the picture's pixels, but its colours on the screen.
  shot_ = display_.ShotWhen([&](const xvfb::Pixels&) { return Stepped(2); });
  EXPECT_FALSE(xvfb::Find(shot_, xvfb::Crop(want_, 0, 0, 200, 64), 1));
  EXPECT_TRUE(xvfb::HasColour(shot_, 0xCD0000) || xvfb::HasColour(shot_, 0xFF0000));
}

TEST_F(BrowsePixels, NoPictureStaysBehindWhenTheViewClosesOrTheBrowserStops) {
  RequireTerminal("xterm");
  const std::string path = Piece("ANSI.ANS", Ansi());
  // Esc: the list, the preview showing the picture's top-left; Ctrl-Z: the shell's screen; the
  // continue: the list again.
  xvfb::TerminalWindow xterm(display_, xvfb::Emulator::kXtermSixel, 120, 40,
                             Browse(path, "3000:\\e;2500:\x1a;2500:!CONT;2500:"));
  const xvfb::Pixels corner = xvfb::Crop(want_, 0, 0, 240, 96);
  ASSERT_TRUE(Shows(want_, 1)) << "the full view";
  // After Esc (step 1): the preview's corner, not the whole picture.
  shot_ = display_.ShotWhen([&](const xvfb::Pixels& p) {
    return Stepped(1) && !xvfb::Find(p, want_, 1) && xvfb::Find(p, corner, 1);
  });
  EXPECT_FALSE(xvfb::Find(shot_, want_, 1)) << "the full view's picture stayed";
  EXPECT_TRUE(xvfb::Find(shot_, corner, 1)) << "no preview";
  // After Ctrl-Z (step 2): nothing of it on the shell's screen.
  shot_ = display_.ShotWhen(
      [&](const xvfb::Pixels& p) { return Stepped(2) && !xvfb::Find(p, corner, 1); });
  EXPECT_FALSE(xvfb::Find(shot_, corner, 1)) << "a picture stayed on the shell's screen";
  EXPECT_FALSE(Stepped(3)) << "too slow to see the stop";
  // After the continue (step 3): the preview again.
  shot_ = display_.ShotWhen(
      [&](const xvfb::Pixels& p) { return Stepped(3) && xvfb::Find(p, corner, 1); });
  EXPECT_TRUE(xvfb::Find(shot_, corner, 1)) << "the preview did not come back";
}

}  // namespace
