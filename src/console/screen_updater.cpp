#include "console/screen_updater.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace console {
namespace {

constexpr Cell kBlank{0x20, 0x07};
static_assert(sizeof(Cell) == 2, "rows are compared and hashed as bytes");

// Eight bytes at a time: a row of a wide screen hashes in a few dozen steps.
std::uint64_t HashRow(const Cell* row, int width) {
  const auto* p = reinterpret_cast<const unsigned char*>(row);
  std::size_t n = static_cast<std::size_t>(width) * sizeof(Cell);
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  auto mix = [&h](std::uint64_t v) {
    h ^= v * 0xBF58476D1CE4E5B9ull;
    h = (h << 27 | h >> 37) * 0x94D049BB133111EBull;
  };
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    mix(v);
  }
  if (n > 0) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    mix(v ^ 0xFF);
  }
  return h ^ (h >> 31);
}

}  // namespace

void ScreenUpdater::RowsMoved(int n) {
  hint_n_ = n;
}

void ScreenUpdater::RowsChanged(std::span<const RowDamage> rows) {
  damage_.assign(rows.begin(), rows.end());
  damage_known_ = true;
}

bool ScreenUpdater::RowMatches(const Cell* cells, int row, int shown_row) const {
  if (new_hash_[static_cast<std::size_t>(row)] != shown_hash_[static_cast<std::size_t>(shown_row)])
    return false;
  const std::size_t w = static_cast<std::size_t>(width_);
  return std::memcmp(cells + static_cast<std::size_t>(row) * w,
                     shown_.data() + static_cast<std::size_t>(shown_row) * w,
                     w * sizeof(Cell)) == 0;
}

int ScreenUpdater::MoveGain(const Cell* cells, int k, int& best_start, int& best_end) const {
  // Rows already right that a move would push out of place (below the block when moving up,
  // above it when moving down) must be drawn again: they count against it.
  auto same_between = [&](int from, int to) {  // rows [from, to)
    from = std::clamp(from, 0, height_);
    to = std::clamp(to, 0, height_);
    return from < to ? same_before_[static_cast<std::size_t>(to)] -
                           same_before_[static_cast<std::size_t>(from)]
                     : 0;
  };
  int best_gain = 0, gain = 0, start = 0;
  bool in_run = false;
  for (int r = 0; r < height_; ++r) {
    const int src = r + k;
    // Images stand on pinned rows: the terminal would move their pixels with the cells.
    if (src >= 0 && src < height_ && !Pinned(r) && !Pinned(src) && RowMatches(cells, r, src)) {
      if (!in_run) start = r, gain = 0, in_run = true;
      if (!same_[static_cast<std::size_t>(r)]) ++gain;
      const int net =
          gain - (k > 0 ? same_between(r + 1, r + 1 + k) : same_between(start + k, start));
      if (net > best_gain) best_gain = net, best_start = start, best_end = r;
    } else {
      in_run = false;
    }
  }
  return best_gain;
}

void ScreenUpdater::ScrollFirst(int top, int bottom, int k) {
  first_scrolls_.push_back({top, bottom, k});
}

void ScreenUpdater::RedrawCells(int row, int from, int to) {
  if (from < to) forced_.push_back({row, from, to});
}

void ScreenUpdater::EmitScroll(int start, int end, int k) {
  // Rows start..end show what rows start + k .. end + k show now.
  EmitBand(k > 0 ? start : start + k, k > 0 ? end + k : end, k);
}

void ScreenUpdater::EmitBand(int top, int bottom, int k) {
  const int w = width_;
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
  auto hash_at = [&](int r) { return shown_hash_.begin() + r; };
  const int first_new = k > 0 ? bottom + 1 - n : top;
  if (k > 0) {
    std::copy(row_at(top + n), row_at(bottom + 1), row_at(top));
    std::copy(hash_at(top + n), hash_at(bottom + 1), hash_at(top));
  } else {
    std::copy_backward(row_at(top), row_at(bottom + 1 - n), row_at(bottom + 1));
    std::copy_backward(hash_at(top), hash_at(bottom + 1 - n), hash_at(bottom + 1));
  }
  std::fill(row_at(first_new), row_at(first_new + n), fill);
  std::fill(hash_at(first_new), hash_at(first_new + n), HashRow(&*row_at(first_new), w));
}

bool ScreenUpdater::Scroll(const Cell* cells, int changed) {
  const int h = height_;
  if (h < 3 || changed < 2) return false;
  int best_gain = 0, best_k = 0, best_start = 0, best_end = 0;
  // The move whoever drew the screen reported is the likely one; others are searched only when
  // it spares little.
  if (hint_n_ != 0 && hint_n_ > -h && hint_n_ < h)
    best_gain = MoveGain(cells, hint_n_, best_start, best_end), best_k = hint_n_;
  if (best_gain * 2 < changed) {
    for (int k = -(h - 1); k <= h - 1; ++k) {
      if (k == 0 || k == hint_n_) continue;
      int start = 0, end = 0;
      const int gain = MoveGain(cells, k, start, end);
      if (gain > best_gain) best_gain = gain, best_k = k, best_start = start, best_end = end;
    }
  }
  // Every row spared would have cost at least a byte per cell; the scroll costs about 20 bytes.
  if (best_gain < 2 || best_gain * width_ <= 24) return false;
  EmitScroll(best_start, best_end, best_k);
  return true;
}

void ScreenUpdater::DrawCells(const Cell* row, int r, int from, int to, bool only_changed) {
  const Cell* shown =
      shown_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width_);
  RowDamage& drawn = drawn_[static_cast<std::size_t>(r)];
  for (int c = from; c <= to; ++c) {
    if (only_changed && enc_.SameLook(row[c], shown[c])) continue;
    enc_.Draw(c + 1, r + 1, row[c], c == width_ - 1);
    if (drawn.from >= drawn.to) {
      drawn = {c, c + 1};
    } else {
      drawn.from = std::min(drawn.from, c);
      drawn.to = std::max(drawn.to, c + 1);
    }
  }
}

void ScreenUpdater::DrawRow(const Cell* row, int r) {
  const Cell* shown =
      shown_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width_);
  int first = -1, last = -1, runs = 0;
  for (int c = 0; c < width_; ++c) {
    if (enc_.SameLook(row[c], shown[c])) continue;
    if (last != c - 1 || first < 0) ++runs;
    if (first < 0) first = c;
    last = c;
  }
  if (first < 0) return;
  std::string& out = enc_.Out();
  const std::size_t base = out.size();
  const Encoder::Known before = enc_.Save();
  RowDamage& drawn = drawn_[static_cast<std::size_t>(r)];
  const RowDamage drawn_before = drawn;
  DrawCells(row, r, first, last, true);
  if (runs == 1 && first == 0) return;
  // Jumps over short gaps may cost more than the gap's cells: try the row drawn through, from
  // the first changed cell and from the row's start, and keep the shortest.
  scratch_.assign(out, base, std::string::npos);
  Encoder::Known best = enc_.Save();
  RowDamage best_drawn = drawn;
  for (const int from : {first, 0}) {
    if (from == first && runs == 1) continue;
    out.resize(base);
    enc_.Restore(before);
    drawn = drawn_before;
    DrawCells(row, r, from, last, false);
    if (out.size() - base < scratch_.size()) {
      scratch_.assign(out, base, std::string::npos);
      best = enc_.Save();
      best_drawn = drawn;
    }
  }
  out.resize(base);
  out += scratch_;
  enc_.Restore(best);
  drawn = best_drawn;
}

const std::string& ScreenUpdater::Update(std::span<const Cell> cells, int width, int height,
                                         bool cursor_visible, int cursor_x, int cursor_y) {
  enc_.Out().clear();
  width = std::max(width, 0);
  height = std::max(height, 0);
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  // Rows the damage says did not change equal what the terminal shows, unless it shows
  // something else than the last update (after an invalidation or a resize).
  bool damage =
      damage_known_ && damage_.size() == h && valid_ && width == width_ && height == height_;
  damage_known_ = false;
  cleared_ = false;
  const std::vector<Band> first = std::exchange(first_scrolls_, {});
  const std::vector<std::array<int, 3>> forced = std::exchange(forced_, {});
  if (cells.size() < w * h) {
    hint_n_ = 0;
    pinned_.clear();
    return enc_.Out();
  }
  drawn_.assign(h, RowDamage{});
  if (!valid_ || width != width_ || height != height_) {
    cleared_ = true;
    width_ = width;
    height_ = height;
    shown_.assign(w * h, kBlank);
    shown_hash_.assign(h, HashRow(shown_.data(), width));
    enc_.Forget();
    enc_.SetRendition(kBlank.attr, kAllFields);
    enc_.Append("\x1b[2J");
    valid_ = true;
  } else {
    for (const Band& b : first) {
      const int top = std::max(b.top, 0), bottom = std::min(b.bottom, height - 1);
      if (b.k == 0 || top >= bottom || std::abs(b.k) > bottom - top) continue;
      // The rows that come in are blanks in the rendition of then: make it the new rows' own
      // where they begin with a blank (a picture's ground), so they need no drawing.
      const int first_new = b.k > 0 ? bottom + 1 - b.k : top;
      const Cell& in = cells[static_cast<std::size_t>(first_new) * w];
      if (Encoder::IsBlankGlyph(in.ch)) enc_.SetRendition(in.attr, kAllFields);
      EmitBand(top, bottom, b.k);
      damage = false;  // the record moved under what the damage says
    }
    for (const auto& [r, from, to] : forced) {
      if (r < 0 || r >= height) continue;
      const int lo = std::max(from, 0), hi = std::min(to, width);
      if (lo >= hi) continue;
      const Cell* row = cells.data() + static_cast<std::size_t>(r) * w;
      Cell* shown = shown_.data() + static_cast<std::size_t>(r) * w;
      DrawCells(row, r, lo, hi - 1, false);
      std::copy(row + lo, row + hi, shown + lo);
      shown_hash_[static_cast<std::size_t>(r)] = HashRow(shown, width);
    }
  }
  new_hash_.resize(h);
  same_.resize(h);
  same_before_.resize(h + 1);
  int changed = 0;
  same_before_[0] = 0;
  for (std::size_t r = 0; r < h; ++r) {
    const Cell* row = cells.data() + r * w;
    const bool same = (damage && damage_[r].from >= damage_[r].to) ||
                      std::memcmp(row, shown_.data() + r * w, w * sizeof(Cell)) == 0;
    same_[r] = same;
    same_before_[r + 1] = same_before_[r] + (same ? 1 : 0);
    new_hash_[r] = same ? shown_hash_[r] : HashRow(row, width);
    if (!same) ++changed;
  }
  const bool scrolled = scrolling_ && Scroll(cells.data(), changed);
  hint_n_ = 0;
  pinned_.clear();
  for (std::size_t r = 0; r < h; ++r) {
    // Unless rows moved, a row found equal above still is.
    if (!scrolled && same_[r]) continue;
    const Cell* row = cells.data() + r * w;
    Cell* shown = shown_.data() + r * w;
    if (shown_hash_[r] == new_hash_[r] && std::memcmp(row, shown, w * sizeof(Cell)) == 0) continue;
    DrawRow(row, static_cast<int>(r));
    // A cell that looks the same is taken as the new one too, so rows compare exactly.
    std::memcpy(shown, row, w * sizeof(Cell));
    shown_hash_[r] = new_hash_[r];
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
