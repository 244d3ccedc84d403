// The thumbnail grid's model, apart from any view: a piece made small (its top, box-averaged to a
// fraction of its size, and its top-left cells for a terminal without images), a cache of them
// held within a number of bytes, and where the boxes go on a screen and which is selected.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "formats/canvas.h"
#include "formats/image_window.h"

namespace browse {

// A piece made small: RGB pixels, and its top-left cells for the cell view.
class Thumbnail : public formats::PixelRows {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool TrueColour() const override { return true; }
  const std::array<std::uint32_t, 16>& Palette() const override { return palette_; }
  void IndexRow(int y, int x, int count, std::uint8_t* out) const override;
  void RgbRow(int y, int x, int count, std::uint8_t* out) const override;

  // The top-left cells (at most the box's), as a canvas of their own.
  const formats::Canvas& Cells() const { return cells_; }
  // What it holds, for the cache's bound.
  std::size_t Bytes() const { return rgb_.size() + cells_.cells.size() + sizeof(*this); }

  // The picture's top at 1/scale of its pixels (each pixel the mean of a scale x scale block),
  // at most max_width x max_height pixels; and its top-left cell_columns x cell_rows cells.
  static std::shared_ptr<const Thumbnail> Make(const formats::Canvas& canvas, int scale,
                                               int max_width, int max_height, int cell_columns,
                                               int cell_rows);

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> rgb_;
  std::array<std::uint32_t, 16> palette_{};
  formats::Canvas cells_;
};

// Thumbnails by entry, the least recently used dropped beyond a number of bytes.
class ThumbnailCache {
 public:
  explicit ThumbnailCache(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  // Null when not made (or dropped); a hit counts as a use.
  std::shared_ptr<const Thumbnail> Find(std::size_t entry);
  bool Has(std::size_t entry) const { return items_.count(entry) > 0; }
  // A made thumbnail; null records that the entry has none (not a picture), at no cost.
  void Store(std::size_t entry, std::shared_ptr<const Thumbnail> thumbnail);
  std::size_t Bytes() const { return bytes_; }

 private:
  struct Item {
    std::shared_ptr<const Thumbnail> thumbnail;
    std::list<std::size_t>::iterator use;
  };
  std::size_t max_bytes_;
  std::size_t bytes_ = 0;
  std::map<std::size_t, Item> items_;
  std::list<std::size_t> uses_;  // most recent first
};

// Where the boxes go: as many across and down as the area holds, each its image, a row for the
// name below it and a column of room to the right.
struct GridLayout {
  int columns = 1, rows = 1;
  int image_columns = 1, image_rows = 1;  // cells of a box's image
  int BoxWidth() const { return image_columns + 1; }
  int BoxHeight() const { return image_rows + 1; }
  static GridLayout For(int width, int height, int image_columns, int image_rows);
};

// Which of count items is selected and which row of boxes is the first in view; the selection
// always stays in view.
class GridModel {
 public:
  void Reset(std::size_t count, const GridLayout& layout);
  void SetLayout(const GridLayout& layout);
  std::size_t Selected() const { return selected_; }
  const GridLayout& Layout() const { return layout_; }
  // The first item in view, and one past the last.
  std::size_t First() const { return top_row_ * Columns(); }
  std::size_t Last() const;
  // Arrows (dx one column, dy one row), pages and the ends.
  void Move(int dx, int dy);
  void Page(int pages);
  void Home();
  void End();
  void Select(std::size_t item);

 private:
  std::size_t Columns() const { return static_cast<std::size_t>(layout_.columns); }
  void Scroll();

  std::size_t count_ = 0, selected_ = 0, top_row_ = 0;
  GridLayout layout_;
};

}  // namespace browse
