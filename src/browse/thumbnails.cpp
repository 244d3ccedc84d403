#include "browse/thumbnails.h"

#include <algorithm>

#include "formats/format.h"
#include "formats/rasterizer.h"

namespace browse {

void Thumbnail::RgbRow(int y, int x, int count, std::uint8_t* out) const {
  const std::uint8_t* row =
      rgb_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                     static_cast<std::size_t>(x)) *
                        3;
  std::copy(row, row + static_cast<std::size_t>(count) * 3, out);
}

void Thumbnail::IndexRow(int y, int x, int count, std::uint8_t* out) const {
  const std::uint8_t* row =
      rgb_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                     static_cast<std::size_t>(x)) *
                        3;
  for (int i = 0; i < count; ++i, row += 3) {
    const std::uint32_t rgb =
        static_cast<std::uint32_t>(row[0]) << 16 | static_cast<std::uint32_t>(row[1]) << 8 | row[2];
    out[i] = static_cast<std::uint8_t>(formats::NearestColour(rgb, palette_));
  }
}

std::shared_ptr<const Thumbnail> Thumbnail::Make(const formats::Canvas& canvas, int scale,
                                                 int max_width, int max_height, int cell_columns,
                                                 int cell_rows) {
  auto t = std::make_shared<Thumbnail>();
  scale = std::max(scale, 1);
  const formats::Rasterizer raster(canvas, formats::FontFor(canvas));
  t->palette_ = raster.Palette();
  const int pw = static_cast<int>(raster.PixelWidth());
  const int ph = static_cast<int>(raster.PixelHeight());
  t->width_ = std::min(pw / scale, std::max(max_width, 0));
  t->height_ = std::min(ph / scale, std::max(max_height, 0));
  const int ch = raster.CellHeight();
  // Only the cell rows the thumbnail's pixels come from are drawn.
  const int rows = std::min(canvas.height, (t->height_ * scale + ch - 1) / ch);
  const std::size_t w = static_cast<std::size_t>(t->width_);
  std::vector<std::uint32_t> sums(w * 3 * static_cast<std::size_t>(std::max(t->height_, 0)), 0);
  std::vector<std::uint8_t> cell_rgb(static_cast<std::size_t>(ch) * static_cast<std::size_t>(pw) *
                                     3);
  for (int y = 0; y < rows && t->width_ > 0; ++y) {
    raster.RgbRows(y, cell_rgb);
    for (int py = 0; py < ch; ++py) {
      const int ty = (y * ch + py) / scale;
      if (ty >= t->height_) break;
      const std::uint8_t* src = cell_rgb.data() + static_cast<std::size_t>(py) * pw * 3;
      std::uint32_t* dst = sums.data() + static_cast<std::size_t>(ty) * w * 3;
      for (std::size_t tx = 0; tx < w; ++tx) {
        for (int k = 0; k < scale; ++k) {
          const std::uint8_t* p = src + (tx * static_cast<std::size_t>(scale) + k) * 3;
          dst[tx * 3] += p[0];
          dst[tx * 3 + 1] += p[1];
          dst[tx * 3 + 2] += p[2];
        }
      }
    }
  }
  const std::uint32_t area = static_cast<std::uint32_t>(scale * scale);
  t->rgb_.resize(sums.size());
  for (std::size_t i = 0; i < sums.size(); ++i)
    t->rgb_[i] = static_cast<std::uint8_t>((sums[i] + area / 2) / area);

  // The cells, for a terminal that shows no images.
  formats::Canvas& c = t->cells_;
  c.width = std::min(canvas.width, std::max(cell_columns, 0));
  c.height = std::min(canvas.height, std::max(cell_rows, 0));
  c.fill_attr = canvas.fill_attr;
  c.ice = canvas.ice;
  c.palette = canvas.palette;
  c.cells.resize(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 2);
  for (int y = 0; y < c.height; ++y) {
    const auto from = canvas.cells.begin() + static_cast<std::ptrdiff_t>(y) * canvas.width * 2;
    std::copy(from, from + c.width * 2,
              c.cells.begin() + static_cast<std::ptrdiff_t>(y) * c.width * 2);
    for (int x = 0; x < c.width && !canvas.rgb.empty(); ++x)
      c.SetRgb(x, y, canvas.Foreground(x, y), canvas.Background(x, y));
  }
  return t;
}

std::shared_ptr<const Thumbnail> ThumbnailCache::Find(std::size_t entry) {
  const auto it = items_.find(entry);
  if (it == items_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return it->second.thumbnail;
}

void ThumbnailCache::Store(std::size_t entry, std::shared_ptr<const Thumbnail> thumbnail) {
  if (const auto it = items_.find(entry); it != items_.end()) {
    if (it->second.thumbnail) bytes_ -= it->second.thumbnail->Bytes();
    uses_.erase(it->second.use);
    items_.erase(it);
  }
  if (thumbnail) bytes_ += thumbnail->Bytes();
  uses_.push_front(entry);
  items_[entry] = Item{std::move(thumbnail), uses_.begin()};
  // The least recently used go, but never the one just made.
  while (bytes_ > max_bytes_ && uses_.size() > 1) {
    const std::size_t old = uses_.back();
    uses_.pop_back();
    const auto it = items_.find(old);
    if (it->second.thumbnail) bytes_ -= it->second.thumbnail->Bytes();
    items_.erase(it);
  }
}

GridLayout GridLayout::For(int width, int height, int image_columns, int image_rows) {
  GridLayout l;
  l.image_columns = std::clamp(image_columns, 1, std::max(1, width - 1));
  l.image_rows = std::clamp(image_rows, 1, std::max(1, height - 1));
  l.columns = std::max(1, width / l.BoxWidth());
  l.rows = std::max(1, height / l.BoxHeight());
  return l;
}

void GridModel::Reset(std::size_t count, const GridLayout& layout) {
  count_ = count;
  selected_ = 0;
  top_row_ = 0;
  layout_ = layout;
}

void GridModel::SetLayout(const GridLayout& layout) {
  // The first box in view stays near the top.
  const std::size_t first = First();
  layout_ = layout;
  top_row_ = first / Columns();
  Scroll();
}

std::size_t GridModel::Last() const {
  return std::min(count_, First() + Columns() * static_cast<std::size_t>(layout_.rows));
}

void GridModel::Select(std::size_t item) {
  if (count_ == 0) return;
  selected_ = std::min(item, count_ - 1);
  Scroll();
}

void GridModel::Move(int dx, int dy) {
  if (count_ == 0) return;
  const long cols = static_cast<long>(Columns());
  long at = static_cast<long>(selected_) + dx + dy * cols;
  // A row down from the last full row lands on the last item; past the ends stays at them.
  if (dy > 0 && at >= static_cast<long>(count_) &&
      static_cast<long>(selected_) / cols < static_cast<long>(count_ - 1) / cols)
    at = static_cast<long>(count_) - 1;
  if (at < 0 || at >= static_cast<long>(count_)) return;
  Select(static_cast<std::size_t>(at));
}

void GridModel::Page(int pages) {
  if (count_ == 0) return;
  const long step = static_cast<long>(Columns()) * layout_.rows * pages;
  const long at =
      std::clamp(static_cast<long>(selected_) + step, 0L, static_cast<long>(count_) - 1);
  Select(static_cast<std::size_t>(at));
}

void GridModel::Home() {
  Select(0);
}

void GridModel::End() {
  if (count_ > 0) Select(count_ - 1);
}

void GridModel::Scroll() {
  if (count_ == 0) {
    selected_ = top_row_ = 0;
    return;
  }
  selected_ = std::min(selected_, count_ - 1);
  const std::size_t row = selected_ / Columns();
  const std::size_t rows = static_cast<std::size_t>(layout_.rows);
  if (row < top_row_) top_row_ = row;
  if (row >= top_row_ + rows) top_row_ = row + 1 - rows;
  // No empty rows of boxes below the last while the items fill the screen.
  const std::size_t last_row = (count_ - 1) / Columns();
  top_row_ = last_row + 1 <= rows ? 0 : std::min(top_row_, last_row + 1 - rows);
}

}  // namespace browse
