// Keeps a terminal equal to a screen of cells by sending only what differs from what it shows.
// A block of full-width rows that moved up or down (a picture scrolled by a row or a page) is
// moved by the terminal itself, inside a scrolling region, before the rest is compared. Each
// changed row is sent as its changed cells or repainted, whichever is shorter, so an update never
// costs more than repainting the rows that changed. Pure: it returns bytes and touches no
// terminal. Its encoder is its own, or the terminal owner's (console::Terminal), which the console
// draws through too.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/cell.h"
#include "console/encoder.h"

namespace console {

// Columns [from, to) of a screen row that changed; none when from >= to.
struct RowDamage {
  int from = 0, to = 0;
};

class ScreenUpdater {
 public:
  explicit ScreenUpdater(bool true_colour = false) : own_(true_colour), enc_(own_) {}
  explicit ScreenUpdater(Encoder& shared) : enc_(shared) {}
  ScreenUpdater(const ScreenUpdater&) = delete;
  ScreenUpdater& operator=(const ScreenUpdater&) = delete;

  void SetTrueColour(bool on) { enc_.SetTrueColour(on); }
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

  // Says that whoever drew the next screen moved rows up by n (down for a negative n): the next
  // update tries that move first and searches for another only when it spares little. Without a
  // hint the rows' hashes find the move.
  void RowsMoved(int n);

  // Says what of each row of the next screen changed since the last update (one entry a row):
  // rows without a change are taken as shown without comparing them. Without it, or when the
  // terminal's screen is not known, every row is compared.
  void RowsChanged(std::span<const RowDamage> rows);

  // Rows the next update must not move by a scroll of its own choosing (images stand there;
  // one entry a row). Kept for the next update only.
  void PinRows(std::vector<std::uint8_t> rows) { pinned_ = std::move(rows); }
  // Scrolls rows top..bottom (0-based) by k, up for a positive k, before the next update
  // compares: whoever drew pictures over them moved them so.
  void ScrollFirst(int top, int bottom, int k);
  // Draws cells [from, to) of a row at the next update whatever the record says it shows (an
  // image over them went away).
  void RedrawCells(int row, int from, int to);
  // Whether an update of this size starts by clearing the screen.
  bool WillClear(int width, int height) const {
    return !valid_ || width != width_ || height != height_;
  }
  // What the last update drew into each row (columns), and whether it cleared the screen first.
  const std::vector<RowDamage>& Drawn() const { return drawn_; }
  bool Cleared() const { return cleared_; }

  // The bytes that make the terminal show cells (width x height, row after row) with the cursor
  // hidden or at the 0-based (cursor_x, cursor_y). Valid until the next call.
  const std::string& Update(std::span<const Cell> cells, int width, int height, bool cursor_visible,
                            int cursor_x, int cursor_y);

 private:
  // Scrolls the block of rows that moved by the same distance and spares the most drawing; false
  // when none is worth it.
  bool Scroll(const Cell* cells, int changed);
  // Counts the rows of top..bottom that the move by k would spare from drawing; -1 when a row
  // of the block does not match.
  int MoveGain(const Cell* cells, int k, int& start, int& end) const;
  bool RowMatches(const Cell* cells, int row, int shown_row) const;
  void EmitScroll(int start, int end, int k);
  // Rows top..bottom (0-based) scrolled by k, up for a positive k.
  void EmitBand(int top, int bottom, int k);
  bool Pinned(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < pinned_.size() &&
           pinned_[static_cast<std::size_t>(row)];
  }
  // Sends one row that differs from what the terminal shows.
  void DrawRow(const Cell* row, int r);
  void DrawCells(const Cell* row, int r, int from, int to, bool only_changed);

  Encoder own_;
  Encoder& enc_;
  std::vector<Cell> shown_;
  // Hashes of the rows the terminal shows, kept from update to update, and of the new rows.
  std::vector<std::uint64_t> shown_hash_, new_hash_;
  std::vector<std::uint8_t> same_;
  std::vector<int> same_before_;  // rows above r that need no drawing
  std::string scratch_;
  int width_ = 0, height_ = 0;
  bool valid_ = false;
  bool scrolling_ = true;
  int cursor_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int hint_n_ = 0;
  std::vector<RowDamage> damage_;
  bool damage_known_ = false;
  std::vector<std::uint8_t> pinned_;
  struct Band {
    int top, bottom, k;
  };
  std::vector<Band> first_scrolls_;
  std::vector<std::array<int, 3>> forced_;  // row, from, to
  std::vector<RowDamage> drawn_;
  bool cleared_ = false;
};

}  // namespace console
