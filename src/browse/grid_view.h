// The thumbnail grid: every picture of the level as a small image (its top, at a quarter of its
// pixels) with its name below, as many as the screen holds; arrows move the selection, Enter
// opens the full view, Esc or q goes back to the list. Thumbnails are made away from the
// interface for the boxes in view (the application's loader) and kept in a bounded cache; a
// terminal without images shows each piece's top-left cells instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/screen_group.h"
#include "browse/thumbnails.h"
#include "console/image_layer.h"

namespace browse {

class GridView : public ScreenGroup {
 public:
  struct Item {
    std::size_t row;   // the list's row
    std::string name;  // as drawn
  };
  // What the application does for the grid: open the full view of a list row. It makes the
  // thumbnails the grid is Missing at idle and hands them to Store.
  using Open = std::function<void(std::size_t row)>;

  // pixels: thumbnails as images where the terminal draws them (m toggles it).
  GridView(const TRect& bounds, std::vector<Item> items, std::size_t selected, bool pixels,
           Open open, std::function<void(bool)> set_pixels);
  ~GridView() override;

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void ChangeBounds(const TRect& bounds) override;
  bool ModeKey(std::uint16_t key_code) override;

  // A thumbnail made (null: the row has no picture).
  void Store(std::size_t row, std::shared_ptr<const Thumbnail> thumbnail);
  // Up to most rows in view still without a thumbnail, in order; each is given once until
  // stored (or dropped from the cache while out of view).
  std::vector<std::size_t> Missing(std::size_t most);
  // The list row of the selection.
  std::size_t SelectedRow() const;

  // A thumbnail's size: a quarter of an 80 x 25 piece's pixels (8 x 16 cells); and in cells for
  // a terminal without images.
  static constexpr int kScale = 4;
  static constexpr int kMaxWidth = 80 * 8 / kScale, kMaxHeight = 25 * 16 / kScale;
  static constexpr int kCellColumns = 20, kCellRows = 6;
  // The cache's bound: a few hundred thumbnails.
  static constexpr std::size_t kCacheBytes = 24u << 20;

 private:
  GridLayout LayoutFor() const;
  void Relayout();
  void Ask();

  std::vector<Item> items_;
  bool pixels_;
  Open open_;
  std::function<void(bool)> set_pixels_;
  GridModel model_;
  ThumbnailCache cache_{kCacheBytes};
  std::vector<std::uint8_t> asked_;  // by item
  // Images of the boxes in view, one mark a box, and the sources shown (kept while unchanged,
  // so a box that stays put is not sent again).
  std::vector<std::uint16_t> marks_;
  std::vector<
      std::pair<std::shared_ptr<const Thumbnail>, std::shared_ptr<const console::ImageSource>>>
      sources_;
};

}  // namespace browse
