// A scripted terminal for framework tests: Wait hands out the script's steps in order (each may
// first run a check, then return its events), a clock that moves only while waiting, and a record
// of everything shown. When the script runs dry, waits return nothing and the clock runs on; a
// loop that never ends throws, so a broken test fails instead of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/input_event.h"
#include "console/terminal_driver.h"

namespace framework_test {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the event loop waited on after the script ended") {}
};

class FakeDriver : public console::TerminalDriver {
 public:
  struct Step {
    std::vector<console::InputEvent> events;
    std::function<void()> check;
    int idle_waits = 0;  // empty blocking waits before the events come
  };

  explicit FakeDriver(int width = 80, int height = 25) : width_(width), height_(height) {}

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  std::vector<console::InputEvent> Wait(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    // Only a wait that may block counts as a pause; a look (timeout 0) finds nothing then.
    if (!script_.empty() && script_.front().idle_waits > 0) {
      if (timeout_ms != 0) --script_.front().idle_waits;
      return Empty(timeout_ms);
    }
    if (script_.empty()) return Empty(timeout_ms);
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.check) step.check();
    for (const auto& e : step.events) {
      if (e.kind == console::InputKind::kResize) {
        width_ = e.x;
        height_ = e.y;
      }
    }
    empty_waits_ = 0;
    return step.events;
  }

  void Show(std::span<const console::Cell> cells, int width, int height, bool cursor_visible,
            int cursor_x, int cursor_y) override {
    ++shows;
    shown.assign(cells.begin(), cells.end());
    shown_width = width;
    shown_height = height;
    shown_cursor = cursor_visible;
    (void)cursor_x;
    (void)cursor_y;
  }
  void Invalidate() override { ++invalidations; }
  const console::GraphicsSupport& GraphicsCaps() const override { return graphics; }
  void SetImages(std::vector<console::ImagePlacement> placements) override {
    images = std::move(placements);
  }
  std::uint32_t NowMs() const override { return now; }
  void Shutdown() override { ++shutdowns; }

  // Script building.
  FakeDriver& Then(std::vector<console::InputEvent> events, std::function<void()> check = {},
                   int idle_waits = 0) {
    script_.push_back({std::move(events), std::move(check), idle_waits + pending_idle_});
    pending_idle_ = 0;
    return *this;
  }
  FakeDriver& Check(std::function<void()> check) { return Then({}, std::move(check)); }
  // Pauses (empty blocking waits) before the next step.
  FakeDriver& Idle(int waits) {
    pending_idle_ += waits;
    return *this;
  }
  FakeDriver& Key(std::uint16_t code, std::uint8_t modifiers = 0) {
    return Then({KeyEvent(code, modifiers)});
  }
  bool ScriptDone() const { return script_.empty(); }

  static console::InputEvent KeyEvent(std::uint16_t code, std::uint8_t modifiers = 0) {
    console::InputEvent e;
    e.kind = console::InputKind::kKey;
    e.key_code = code;
    e.modifiers = modifiers;
    return e;
  }
  static console::InputEvent Mouse(console::InputKind kind, int x, int y,
                                   std::uint8_t buttons = console::mbLeftButton) {
    console::InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    return e;
  }
  // Press and release at one place.
  static std::vector<console::InputEvent> Click(int x, int y) {
    return {Mouse(console::InputKind::kMouseDown, x, y),
            Mouse(console::InputKind::kMouseUp, x, y, 0)};
  }

  std::uint32_t now = 1000;
  std::vector<int> timeouts;
  int shows = 0;
  int invalidations = 0;
  // What the terminal draws besides cells (none unless a test says), and the images last asked
  // for over the cells.
  console::GraphicsSupport graphics;
  std::vector<console::ImagePlacement> images;
  int shutdowns = 0;
  std::vector<console::Cell> shown;
  int shown_width = 0, shown_height = 0;
  bool shown_cursor = false;

 private:
  std::vector<console::InputEvent> Empty(int timeout_ms) {
    now += static_cast<std::uint32_t>(timeout_ms > 0 ? timeout_ms : 0);
    if (++empty_waits_ > 5000) throw ScriptExhausted();
    return {};
  }

  int width_, height_;
  std::deque<Step> script_;
  int empty_waits_ = 0;
  int pending_idle_ = 0;
};

// Text pictures of a screen: the characters as their code page 437 glyphs, and the attributes
// through a legend of one letter each ('?' for any other).
inline std::vector<std::string> CharPicture(const std::vector<console::Cell>& screen, int width,
                                            int x0, int y0, int x1, int y1) {
  std::vector<std::string> rows;
  for (int y = y0; y < y1; ++y) {
    std::string row;
    for (int x = x0; x < x1; ++x) {
      row += console::Cp437Utf8(screen[static_cast<std::size_t>(y * width + x)].ch);
    }
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<std::string> AttrPicture(
    const std::vector<console::Cell>& screen, int width, int x0, int y0, int x1, int y1,
    const std::vector<std::pair<std::uint8_t, char>>& legend) {
  std::vector<std::string> rows;
  for (int y = y0; y < y1; ++y) {
    std::string row;
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t a = screen[static_cast<std::size_t>(y * width + x)].attr;
      char c = '?';
      for (const auto& [attr, letter] : legend) {
        if (attr == a) c = letter;
      }
      row += c;
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace framework_test
