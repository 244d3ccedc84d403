/*
 * Shows pictures over the cell grid by comparing, row by row, the strips a frame wants with the
 * strips the terminal is taken to show. A frame sets its placements, calls Before, lets the
 * updater write its cells, then calls After. Before cuts the placements into wanted_, moves or
 * drops entries of shown_ to match, and tells the updater which rows to redraw or pin. After sends
 * what shown_ still lacks and records it there, so the next frame starts from that state.
 */
#include "console/image_layer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace console {

const char* ProtocolName(ImageProtocol protocol) {
  switch (protocol) {
    case ImageProtocol::kSixel:
      return "sixel";
    case ImageProtocol::kKitty:
      return "kitty";
    case ImageProtocol::kIterm:
      return "iTerm2";
    case ImageProtocol::kNone:
      break;
  }
  return "none";
}

void ImageLayer::SetGraphics(const GraphicsSupport& graphics) {
  caps_ = graphics;
}

void ImageLayer::SetPlacements(std::vector<ImagePlacement> placements) {
  placements_ = std::move(placements);
}

// The flag is taken before the rows are emptied, since Showing reads them; or-ing keeps it set
// when this is called twice before a frame.
void ImageLayer::Invalidate() {
  stale_ = stale_ || Showing();
  for (Row& row : shown_) row.clear();
}

bool ImageLayer::Showing() const {
  return std::any_of(shown_.begin(), shown_.end(), [](const Row& r) { return !r.empty(); });
}

// Rounds up, so a strip cut short by the picture's edge still counts its last cell: 25 pixels at
// 10 a cell give 34 / 10 = 3. The cell width must not be 0.
int ImageLayer::Cells(const Strip& s) const {
  return (s.w + caps_.cell_width - 1) / caps_.cell_width;
}

void ImageLayer::Want(int width, int height) {
  wanted_.assign(static_cast<std::size_t>(height), Row{});
  // Leaving the rows empty makes Before drop whatever is still shown.
  if (!ImagesUsable(caps_)) return;
  const int cw = caps_.cell_width, ch = caps_.cell_height;
  // A sixel or an iTerm2 image on the last row makes the terminal scroll the whole screen.
  const int last = caps_.protocol == ImageProtocol::kKitty ? height : height - 1;
  // Cells a strip may cover across.
  const int most = caps_.protocol == ImageProtocol::kSixel && caps_.sixel_max_width >= cw
                       ? caps_.sixel_max_width / cw
                       : 1 << 20;
  for (const ImagePlacement& p : placements_) {
    if (!p.source || p.x < 0 || p.y < 0) continue;
    const int sw = p.source->Width(), sh = p.source->Height();
    // A mask whose size is not cols x rows, the empty one included, counts as showing every cell,
    // so the index below stays within it.
    const bool all = p.visible.size() != static_cast<std::size_t>(p.cols) * p.rows;
    const int lo = std::max(p.col, 0), hi = std::min(p.col + p.cols, width);
    for (int rr = 0; rr < p.rows; ++rr) {
      const int r = p.row + rr;
      const int sy = p.y + rr * ch;
      if (sy >= sh) break;
      // Goes on rather than stopping: a placement that starts above the screen can still reach it
      // further down.
      if (r < 0 || r >= last) continue;
      auto shows = [&](int c) {
        return all || p.visible[static_cast<std::size_t>(rr) * p.cols +
                                static_cast<std::size_t>(c - p.col)];
      };
      for (int c = lo; c < hi;) {
        if (!shows(c)) {
          ++c;
          continue;
        }
        int c0 = c;
        while (c < hi && shows(c)) ++c;
        // A run wider than the terminal's largest image goes as several, each at a cell.
        for (; c0 < c; c0 += most) {
          const int sx = p.x + (c0 - p.col) * cw;
          if (sx >= sw) break;
          Strip s;
          s.source = p.source;
          s.col = c0;
          s.x = sx;
          s.y = sy;
          // With 10-pixel cells and a sixel limit of 800, a run of 200 cells becomes strips of 80,
          // 80 and 40 cells; if the source is 1995 pixels wide and starts at x = 0, the last is
          // 395 pixels, not 400.
          s.w = std::min(std::min(c - c0, most) * cw, sw - sx);
          s.h = std::min(ch, sh - sy);
          wanted_[static_cast<std::size_t>(r)].push_back(std::move(s));
        }
      }
    }
  }
}

void ImageLayer::Delete(const Strip& s, std::string& pre) const {
  // Id 0 marks a strip never sent, as After numbers from 1.
  if (caps_.protocol != ImageProtocol::kKitty || s.id == 0) return;
  pre += "\x1b_Ga=d,d=I,i=";
  Encoder::AppendNumber(pre, static_cast<int>(s.id));
  pre += ",q=2\x1b\\";
}

// Looks for a picture that kept its rectangle but moved in its source by whole cells. With
// 20-pixel cells, y going from 0 to 60 gives k = 3: row 5's strips move to row 2. A strip holds
// its source y and no screen row, so it equals the wanted strip at its new row and is not sent
// again.
void ImageLayer::Scroll(ScreenUpdater& updater, int width, int height, std::string& pre) {
  const int ch = caps_.cell_height;
  const int last = caps_.protocol == ImageProtocol::kKitty ? height - 1 : height - 2;
  for (const ImagePlacement& p : placements_) {
    // Only rows the picture holds from edge to edge: the terminal moves whole lines.
    if (!p.source || p.col > 0 || p.col + p.cols < width || !p.visible.empty()) continue;
    for (const ImagePlacement& q : last_placements_) {
      if (q.source != p.source || q.col != p.col || q.cols != p.cols || q.row != p.row ||
          q.rows != p.rows || q.x != p.x || q.y == p.y || !q.visible.empty() ||
          (p.y - q.y) % ch != 0)
        continue;
      const int k = (p.y - q.y) / ch;
      const int top = std::max(p.row, 0), bottom = std::min(p.row + p.rows - 1, last);
      // At least one row must survive the move: over rows 0 to 9, k = 9 keeps one and 10 is
      // refused.
      if (bottom <= top || std::abs(k) > bottom - top) continue;
      updater.ScrollFirst(top, bottom, k);
      // Collected apart, because with a negative k a row moves down onto one not yet read.
      std::vector<Row> moved(static_cast<std::size_t>(bottom - top + 1));
      for (int r = top; r <= bottom; ++r) {
        Row& from = shown_[static_cast<std::size_t>(r)];
        const int to = r - k;
        if (to >= top && to <= bottom) {
          moved[static_cast<std::size_t>(to - top)] = std::move(from);
        } else {
          for (const Strip& s : from) Delete(s, pre);
        }
        from.clear();
      }
      std::move(moved.begin(), moved.end(), shown_.begin() + top);
      return;  // one move a frame
    }
  }
}

void ImageLayer::Before(ScreenUpdater& updater, int width, int height, std::string& pre) {
  Want(width, height);
  if (updater.WillClear(width, height)) {
    // The clear takes every picture with it; kitty is told to free their pixels too.
    if (caps_.protocol == ImageProtocol::kKitty && MayShow()) pre += "\x1b_Ga=d,d=A,q=2\x1b\\";
    shown_.assign(static_cast<std::size_t>(height), Row{});
  } else {
    shown_.resize(static_cast<std::size_t>(height));
    // Inside tmux the terminal outside holds the images: tmux's scrolling would not move them.
    if (ImagesUsable(caps_) && !caps_.tmux_passthrough) Scroll(updater, width, height, pre);
    for (int r = 0; r < height; ++r) {
      Row& row = shown_[static_cast<std::size_t>(r)];
      const Row& want = wanted_[static_cast<std::size_t>(r)];
      std::erase_if(row, [&](const Strip& s) {
        if (std::find(want.begin(), want.end(), s) != want.end()) return false;
        if (caps_.protocol == ImageProtocol::kKitty) {
          Delete(s, pre);
        } else if (caps_.cell_width > 0) {
          // A sixel or an iTerm2 image goes when the cells under it are drawn again.
          updater.RedrawCells(r, s.col, s.col + Cells(s));
        }
        return true;
      });
    }
  }
  // Reset after the clear above has consulted it through MayShow.
  stale_ = false;
  std::vector<std::uint8_t> pins(static_cast<std::size_t>(height), 0);
  bool any = false;
  for (std::size_t r = 0; r < pins.size(); ++r) {
    pins[r] = !shown_[r].empty() || !wanted_[r].empty();
    any = any || pins[r];
  }
  if (any) updater.PinRows(std::move(pins));
  last_placements_ = placements_;
}

void ImageLayer::After(const ScreenUpdater& updater, Encoder& enc) {
  strips_drawn_ = 0;
  const std::size_t height = wanted_.size();
  if (updater.Cleared()) shown_.assign(height, Row{});
  shown_.resize(height);
  const bool kitty = caps_.protocol == ImageProtocol::kKitty;
  const std::vector<RowDamage>& drawn = updater.Drawn();
  for (std::size_t r = 0; r < height; ++r) {
    Row& row = shown_[r];
    // Kitty draws its images above the text; the others lose what text was drawn over.
    if (!kitty && r < drawn.size() && drawn[r].from < drawn[r].to) {
      std::erase_if(row, [&](const Strip& s) {
        // Both ranges exclude their end: a strip on cells 10 to 12 survives text drawn from 13 on.
        // One that is hit leaves the row and is sent again below.
        return s.col < drawn[r].to && s.col + Cells(s) > drawn[r].from;
      });
    }
    for (const Strip& want : wanted_[r]) {
      // Equality ignores the id, so a wanted strip, whose id is 0, matches one already sent.
      if (std::find(row.begin(), row.end(), want) != row.end()) continue;
      Strip s = want;
      if (kitty) {
        s.id = next_id_;
        // Wraps to 1, which keeps 0 free and lets the id fit the int Delete casts it to.
        next_id_ = next_id_ >= 0x7FFFFFFFu ? 1 : next_id_ + 1;
      }
      enc.MoveTo(s.col + 1, static_cast<int>(r) + 1);
      s.source->Encode(caps_.protocol, s.x, s.y, s.w, s.h, s.id, enc.Out());
      // Where an image leaves the cursor is the terminal's business.
      enc.SetPosition(0, 0);
      row.push_back(std::move(s));
      ++strips_drawn_;
    }
  }
}

}  // namespace console
