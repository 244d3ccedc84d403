/*
 * Plays a byte stream of ANSI art onto a picture of a given width and copies the result into a
 * canvas. Feed handles line breaks itself and passes other bytes to a small state machine, which
 * writes characters or collects a sequence for ansi::Dispatch to call back into the cursor and
 * erase methods. Cursor moves go through PlaceCursor, which keeps one row more than the cursor's
 * own in rows_. When the row limit stops that, cut_ is set and Feed ends at once.
 */
#include "formats/wide_ansi.h"

#include <algorithm>
#include <vector>

#include "engine/control_bytes.h"
#include "profile.h"
#include "support/ansi.h"
#include "support/bytestring.h"

namespace formats {

namespace {

// Limits the rows that cursor position and cursor down can reach; line breaks and wrapped text go
// on below it.
constexpr int kPageRows = 25;

// Callers form cursor sums in 64 bits and narrow them here, so the addition itself does not
// overflow.
profile::Int Natural(std::int64_t value) {
  return static_cast<profile::Int>(value);
}

using Params = ansi::ParamReader<profile::Int>;

// The picture as the engine keeps it: rows of cells of their own length each, so that a blank
// past a row's end takes the fill attribute the picture ends with.
class WidePicture {
 public:
  WidePicture(int width, std::size_t max_rows) : width_(width), max_rows_(max_rows) {
    ClearPicture();
  }

  // False once the picture would grow past its most rows.
  bool Feed(std::span<const std::uint8_t> bytes) {
    bool line_end = false;
    for (const std::uint8_t ch : bytes) {
      if (ch == kEndOfFile) break;
      const bool breaks = ch == kCr || ch == kLf;
      if (!breaks) InterpretByte(ch);
      // The second of two break bytes in a row is skipped, so CR LF moves down one row and CR LF
      // CR LF two. Breaks bypass InterpretByte, so one inside a sequence leaves its state alone.
      line_end = breaks && !line_end;
      if (line_end) PlaceCursor(1, Natural(std::int64_t{y_} + 1));
      if (cut_) return false;
    }
    return true;
  }

  // A row never holds more than width_ cells, so each copy stays within its canvas row. Cells past
  // a row's end are not written here, which is why fill_attr is set before Resize.
  void CopyTo(Canvas& canvas) const {
    canvas.fill_attr = fill_attr_;
    canvas.Resize(0, 0);
    canvas.Resize(width_, static_cast<int>(rows_.size()));
    canvas.drawn_rows = 0;
    for (std::size_t y = 0; y < rows_.size(); ++y) {
      std::copy(rows_[y].begin(), rows_[y].end(),
                canvas.cells.begin() + static_cast<std::ptrdiff_t>(y * width_ * 2));
      if (!rows_[y].empty()) canvas.drawn_rows = static_cast<int>(y) + 1;
    }
  }

  // The controls, as ansi::Dispatch calls them: the engine's, with the width as the margin.
  void CursorPosition(Params params) {
    profile::Int row = params.Next();
    profile::Int col = params.Next();
    if (row == 0) row = 1;
    if (col == 0) col = 1;
    if (row > kPageRows) row = kPageRows;
    if (col > width_) col = width_;
    PlaceCursor(col, row);
  }
  void CursorUp(Params params) {
    const profile::Int target = Natural(std::int64_t{y_} - params.Count());
    PlaceCursor(x_, std::max<profile::Int>(target, 1));
  }
  void CursorDown(Params params) {
    const profile::Int target = Natural(std::int64_t{y_} + params.Count());
    PlaceCursor(x_, std::min<profile::Int>(target, kPageRows));
  }
  void CursorForward(Params params) {
    const profile::Int target = Natural(std::int64_t{x_} + params.Count());
    // A move past the margin lands in column 1 of the same row: at width 132, five forward from
    // column 130 gives 1.
    PlaceCursor(target > width_ ? 1 : target, y_);
  }
  void CursorBack(Params params) {
    const profile::Int target = Natural(std::int64_t{x_} - params.Count());
    PlaceCursor(std::max<profile::Int>(target, 1), y_);
  }
  void EraseDisplay() { ClearPicture(); }
  void EraseLine() {
    auto& row = rows_[static_cast<std::size_t>(y_ - 1)];
    const auto keep = static_cast<std::size_t>(x_ - 1) * 2;
    // Cells from the cursor on are dropped, not blanked: at column 5 the row keeps 8 bytes, its
    // first four cells.
    if (row.size() > keep) row.resize(keep);
  }
  void SelectRendition(Params params) { attr_ = ansi::SelectRendition(attr_, params); }
  void SaveCursor() {
    saved_x_ = x_;
    saved_y_ = static_cast<std::uint8_t>(y_);
  }
  // With nothing saved yet both values are 0, which PlaceCursor raises to 1, 1.
  void RestoreCursor() { PlaceCursor(saved_x_, saved_y_); }

 private:
  void InterpretByte(std::uint8_t ch) {
    switch (state_) {
      case 2:
        SequenceByte(ch);
        return;
      case 1:
        // A byte other than '[' after the escape is swallowed, and text resumes with the one after
        // it.
        state_ = ch == '[' ? 2 : 0;
        params_.clear();
        return;
      default:
        if (ch == kEsc) {
          state_ = 1;
        } else if (ch == kTab) {
          // Column 1 goes to 8 and column 8 to 16; PlaceCursor holds the result within the width.
          PlaceCursor(Natural((x_ / 8 + 1) * 8), y_);
        } else if (ch == kFf) {
          ClearPicture();
        } else {
          WriteChar(ch);
        }
    }
  }

  void SequenceByte(std::uint8_t ch) {
    if (ansi::IsParameterByte(ch)) {
      params_.push_back(ch);  // a full parameter text drops it
      return;
    }
    ansi::Dispatch(ch, *this, Params(params_));  // not ours: the bytes after it are text again
    state_ = 0;
    params_.clear();
  }

  void ClearPicture() {
    rows_.clear();
    // The fill changes only here, where the rows are emptied, so all padding in a picture has one
    // attribute.
    fill_attr_ = attr_;
    PlaceCursor(1, 1);
  }

  bool AddRow() {
    if (rows_.size() >= max_rows_) {
      cut_ = true;
      return false;
    }
    rows_.emplace_back();
    return true;
  }

  void PadTo(std::vector<std::uint8_t>& row, std::size_t bytes) {
    while (row.size() < bytes) {
      row.push_back(' ');
      row.push_back(fill_attr_);
    }
  }

  void PlaceCursor(profile::Int x, profile::Int y) {
    x = std::clamp<profile::Int>(x, 1, width_);
    y = std::max<profile::Int>(y, 1);
    x_ = x;
    y_ = y;
    // A cursor on row y needs y + 1 rows. WriteChar and EraseLine index rows_ by y_ without a
    // check and rely on this.
    while (rows_.size() < static_cast<std::size_t>(y) + 1)
      if (!AddRow()) return;
    PadTo(rows_[static_cast<std::size_t>(y - 1)], static_cast<std::size_t>(x - 1) * 2);
  }

  void WriteChar(std::uint8_t ch) {
    auto& row = rows_[static_cast<std::size_t>(y_ - 1)];
    const auto at = static_cast<std::size_t>(x_ - 1) * 2;
    PadTo(row, at + 2);
    row[at] = ch;
    row[at + 1] = attr_;
    // The wrap comes as soon as the last column is written, not with the next character. AddRow
    // may move the rows in memory, so row must not be used after it.
    if (x_ + 1 > width_) {
      // The engine's wrap: the next row, and one more row at the picture's end.
      if (!AddRow()) return;
      y_ = Natural(std::int64_t{y_} + 1);
      x_ = 1;
    } else {
      ++x_;
    }
  }

  const int width_;
  const std::size_t max_rows_;
  std::vector<std::vector<std::uint8_t>> rows_;
  profile::Int x_ = 1;
  profile::Int y_ = 1;
  std::uint8_t attr_ = 7;
  std::uint8_t fill_attr_ = 7;
  std::uint8_t state_ = 0;
  ByteString params_;
  profile::Int saved_x_ = 0;
  std::uint8_t saved_y_ = 0;
  bool cut_ = false;
};

}  // namespace

bool LoadWideAnsi(std::span<const std::uint8_t> bytes, int width, std::size_t max_cells,
                  Canvas& canvas) {
  width = std::max(width, 1);
  // At least two rows are allowed, since even the cursor's starting place needs two. For 132
  // columns and 132000 cells the limit is 1000 rows.
  WidePicture picture(width, std::max<std::size_t>(max_cells / static_cast<std::size_t>(width), 2));
  const bool whole = picture.Feed(bytes);
  // A cut picture is copied too, so the caller gets the rows read so far.
  picture.CopyTo(canvas);
  return whole;
}

}  // namespace formats
