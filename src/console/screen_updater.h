// Keeps a terminal equal to a screen of cells by sending only what differs from what it shows.
// A block of full-width rows that moved up or down (a picture scrolled by a row or a page) is
// moved by the terminal itself, inside a scrolling region, before the rest is compared. Pure: it
// returns bytes and touches no terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/encoder.h"

namespace console {

class ScreenUpdater {
 public:
  explicit ScreenUpdater(bool true_color = false) : enc_(true_color) {}

  void SetTrueColor(bool on) { enc_.SetTrueColor(on); }
  void SetIce(bool on) {
    enc_.SetIce(on);
    valid_ = false;
  }
  // Whether moved rows may be scrolled by the terminal (tests compare both ways).
  void SetScrolling(bool on) { scrolling_ = on; }

  // Forgets what the terminal shows: the next update clears it and draws every cell.
  void Invalidate() {
    valid_ = false;
    cursor_ = -1;
  }

  // The bytes that make the terminal show cells (width x height, row after row) with the cursor
  // hidden or at the 0-based (cursor_x, cursor_y). Valid until the next call.
  const std::string& Update(std::span<const Cell> cells, int width, int height, bool cursor_visible,
                            int cursor_x, int cursor_y);

 private:
  // Scrolls the longest block of rows that moved by the same distance; false when none did.
  bool Scroll(std::span<const Cell> cells);
  bool RowMatches(std::span<const Cell> cells, int row, int shown_row) const;

  Encoder enc_;
  std::vector<Cell> shown_;
  std::vector<std::uint64_t> new_hash_, shown_hash_;
  int width_ = 0, height_ = 0;
  bool valid_ = false;
  bool scrolling_ = true;
  int cursor_ = -1;  // -1 unknown, 0 hidden, 1 shown
};

}  // namespace console
