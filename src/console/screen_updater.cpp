#include "console/screen_updater.h"

#include <algorithm>

namespace console {
namespace {

constexpr Cell kBlank{0x20, 0x07};

std::uint64_t HashRow(const Cell* row, int width) {
  std::uint64_t h = 1469598103934665603ull;
  for (int c = 0; c < width; ++c) {
    h = (h ^ row[c].ch) * 1099511628211ull;
    h = (h ^ row[c].attr) * 1099511628211ull;
  }
  return h;
}

}  // namespace

bool ScreenUpdater::RowMatches(std::span<const Cell> cells, int row, int shown_row) const {
  if (new_hash_[static_cast<std::size_t>(row)] != shown_hash_[static_cast<std::size_t>(shown_row)])
    return false;
  const auto a = cells.begin() + static_cast<std::ptrdiff_t>(row) * width_;
  const auto b = shown_.begin() + static_cast<std::ptrdiff_t>(shown_row) * width_;
  return std::equal(a, a + width_, b);
}

bool ScreenUpdater::Scroll(std::span<const Cell> cells) {
  const int h = height_, w = width_;
  if (h < 3) return false;
  new_hash_.resize(static_cast<std::size_t>(h));
  shown_hash_.resize(static_cast<std::size_t>(h));
  std::vector<bool> same(static_cast<std::size_t>(h));
  int changed = 0;
  for (int r = 0; r < h; ++r) {
    new_hash_[static_cast<std::size_t>(r)] = HashRow(&cells[static_cast<std::size_t>(r * w)], w);
    shown_hash_[static_cast<std::size_t>(r)] = HashRow(&shown_[static_cast<std::size_t>(r * w)], w);
    same[static_cast<std::size_t>(r)] = RowMatches(cells, r, r);
    if (!same[static_cast<std::size_t>(r)]) ++changed;
  }
  if (changed < 2) return false;

  // The distance whose block of matching rows spares the most rows from being drawn.
  int best_gain = 0, best_k = 0, best_start = 0, best_end = 0;
  for (int k = -(h - 1); k <= h - 1; ++k) {
    if (k == 0) continue;
    int gain = 0, start = 0;
    bool in_run = false;
    for (int r = 0; r < h; ++r) {
      const int src = r + k;
      if (src >= 0 && src < h && RowMatches(cells, r, src)) {
        if (!in_run) start = r, gain = 0, in_run = true;
        if (!same[static_cast<std::size_t>(r)]) ++gain;
        if (gain > best_gain) best_gain = gain, best_k = k, best_start = start, best_end = r;
      } else {
        in_run = false;
      }
    }
  }
  if (best_gain < 2) return false;

  // Rows best_start..best_end show what rows best_start + k .. best_end + k show now.
  const int k = best_k;
  const int top = k > 0 ? best_start : best_start + k;
  const int bottom = k > 0 ? best_end + k : best_end;
  const int n = k > 0 ? k : -k;
  // The rows that scroll in are blanks in the current background: make it a known one.
  if (enc_.Attr() < 0) enc_.SetRendition(kBlank.attr, kAllFields);
  const Cell fill{0x20, static_cast<std::uint8_t>(enc_.Attr())};
  std::string& out = enc_.Out();
  out += "\x1b[";
  Encoder::AppendNumber(out, top + 1);
  out += ';';
  Encoder::AppendNumber(out, bottom + 1);
  out += 'r';
  Encoder::AppendCsi(out, n, k > 0 ? 'S' : 'T');
  out += "\x1b[r";  // the whole screen again; the cursor goes home
  enc_.SetPosition(1, 1);

  auto row_at = [&](int r) { return shown_.begin() + static_cast<std::ptrdiff_t>(r) * w; };
  if (k > 0) {
    std::copy(row_at(top + n), row_at(bottom + 1), row_at(top));
    std::fill(row_at(bottom + 1 - n), row_at(bottom + 1), fill);
  } else {
    std::copy_backward(row_at(top), row_at(bottom + 1 - n), row_at(bottom + 1));
    std::fill(row_at(top), row_at(top + n), fill);
  }
  return true;
}

const std::string& ScreenUpdater::Update(std::span<const Cell> cells, int width, int height,
                                         bool cursor_visible, int cursor_x, int cursor_y) {
  enc_.Out().clear();
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (cells.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return enc_.Out();
  if (!valid_ || width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    shown_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kBlank);
    enc_.Forget();
    enc_.SetRendition(kBlank.attr, kAllFields);
    enc_.Append("\x1b[2J");
    valid_ = true;
  } else if (scrolling_) {
    Scroll(cells);
  }
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * width_ + c);
      // A cell that looks the same is taken as the new one too, so rows compare exactly.
      if (!enc_.SameLook(cells[i], shown_[i])) enc_.Draw(c + 1, r + 1, cells[i], c == width_ - 1);
      shown_[i] = cells[i];
    }
  }
  if (cursor_visible && width_ > 0 && height_ > 0) {
    enc_.MoveTo(std::clamp(cursor_x, 0, width_ - 1) + 1, std::clamp(cursor_y, 0, height_ - 1) + 1);
    if (cursor_ != 1) enc_.Append("\x1b[?25h");
    cursor_ = 1;
  } else if (!cursor_visible && cursor_ != 0) {
    enc_.Append("\x1b[?25l");
    cursor_ = 0;
  }
  return enc_.Out();
}

}  // namespace console
