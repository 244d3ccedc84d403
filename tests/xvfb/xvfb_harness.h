// Real terminal emulators on a virtual X display, for tests that look at the pixels a person
// would see: Xvfb on a free display, xterm (with or without sixel), kitty (on Mesa's software
// renderer), a screenshot of the whole screen read back here, and a search for a picture in it.
//
//   xvfb::Display display;
//   if (!display.ok()) GTEST_SKIP() << display.why();
//   xvfb::TerminalWindow window(display, xvfb::Emulator::kXtermSixel, 100, 40,
//                               "quire-convert --to sixel art.ans; sleep 600");
//   const xvfb::Pixels want = xvfb::ReadPng("art.png");
//   const xvfb::Pixels shot =
//       display.ShotWhen([&](const xvfb::Pixels& p) { return xvfb::Find(p, want, 1).has_value();
//       });
//   EXPECT_TRUE(xvfb::Find(shot, want, 1));
//
// Needs (Debian): xvfb, x11-apps (xwd), xterm, kitty, libgl1-mesa-dri, xfonts-base,
// fonts-dejavu-core (scripts/deps installs them).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xvfb {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // red, green, blue a pixel, row after row
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
  bool empty() const { return width == 0 || height == 0; }
};

// A PNG file's pixels (a failure is the test's, and gives none).
Pixels ReadPng(const std::string& path);
// The part of p at (x, y), w x h.
Pixels Crop(const Pixels& p, int x, int y, int w, int h);

// The top-left corner where want appears in shot with every channel within tolerance.
std::optional<std::pair<int, int>> Find(const Pixels& shot, const Pixels& want, int tolerance);
// Whether shot has a pixel of this colour.
bool HasColour(const Pixels& shot, std::uint32_t rgb);

// Xvfb on a display number of its own (-displayfd), 24 bits deep; ended with the object.
class Display {
 public:
  explicit Display(int width = 1400, int height = 1000);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  bool ok() const { return pid_ > 0; }
  // Why it could not start, for GTEST_SKIP.
  const std::string& why() const { return why_; }
  const std::string& name() const { return name_; }  // ":93"

  // The whole screen now (xwd), none when it cannot be had.
  Pixels Shot() const;
  // Screenshots until done says yes or the bound passes (a terminal draws in its own time);
  // the last one.
  Pixels ShotWhen(const std::function<bool(const Pixels&)>& done,
                  std::chrono::seconds bound = std::chrono::seconds(60)) const;

 private:
  pid_t pid_ = -1;
  std::string name_, why_;
};

enum class Emulator {
  kXtermSixel,  // xterm -ti vt340: sixel graphics
  kXterm,       // plain xterm: no graphics
  kKitty,       // kitty: its graphics protocol
};

// A terminal window at the screen's top-left corner, cols x rows cells (kitty: the pixels its
// default font needs for them), running sh -c command; ended with the object.
class TerminalWindow {
 public:
  TerminalWindow(const Display& display, Emulator emulator, int cols, int rows,
                 const std::string& command);
  ~TerminalWindow();
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;

  bool ok() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Whether a program is on PATH (a terminal the machine lacks fails its test with that said).
bool OnPath(const std::string& program);

}  // namespace xvfb
