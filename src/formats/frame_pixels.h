// What the palette animations (GIF, APNG) share: one palette for every frame, a frame's changed
// cells drawn as palette indices, the pixels that stay as they were made transparent, and the
// delays as whole ticks of a format's unit without the rounding adding up.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/canvas.h"
#include "formats/font.h"
#include "formats/motion.h"

namespace formats {

// One palette for a whole animation: the 16 colours of a picture's palette, or up to 255 of the
// 24-bit colours its frames show (never dithered: a piece with more keeps its most used), and a
// transparent index beside them for the pixels a frame leaves alone.
class AnimationPalette {
 public:
  // Plays motion through once to see its colours, then rewinds it.
  AnimationPalette(Motion& motion, const Font& font);

  // 0xRRGGBB of each index; Size() is a power of two (at least 2), the transparent index included.
  const std::vector<std::uint32_t>& Colours() const { return colours_; }
  int Size() const { return static_cast<int>(colours_.size()); }
  int Bits() const;
  std::uint8_t Transparent() const { return transparent_; }
  bool TrueColour() const { return true_colour_; }

  // The changed cells of canvas as indices, rect.width * cell width a row.
  void Draw(const Canvas& canvas, const Font& font, const CellRect& rect,
            std::vector<std::uint8_t>& out);

 private:
  std::uint8_t IndexOf(std::uint32_t rgb);

  std::vector<std::uint32_t> colours_;
  std::uint8_t transparent_ = 0;
  bool true_colour_ = false;
  std::array<std::uint8_t, 16> of_palette_{};  // palette index to animation index
  std::unordered_map<std::uint32_t, std::uint8_t> of_rgb_;
  std::vector<std::uint32_t> words_;
};

// The pixel rectangle of cells.
struct PixelRect {
  int x, y, width, height;
};
PixelRect PixelsOf(const CellRect& cells, const Canvas& canvas, const Font& font);

// Sets the pixels of now that equal before's to transparent; answers how many did.
template <typename Pixel>
std::size_t MarkUnchanged(std::vector<Pixel>& now, const std::vector<Pixel>& before,
                          Pixel transparent) {
  std::size_t same = 0;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i] == before[i]) now[i] = transparent, ++same;
  return same;
}

// The smallest rectangle of r holding every pixel of see_through that is not transparent; both
// pixel sets cut to it (one pixel when nothing changed).
template <typename Pixel>
void CropToChanged(PixelRect& r, std::vector<Pixel>& see_through, std::vector<Pixel>& opaque,
                   Pixel transparent) {
  int top = r.height, bottom = -1, left = r.width, right = -1;
  for (int y = 0; y < r.height; ++y) {
    const Pixel* row = see_through.data() + static_cast<std::size_t>(y) * r.width;
    int x0 = 0;
    while (x0 < r.width && row[x0] == transparent) ++x0;
    if (x0 == r.width) continue;
    int x1 = r.width - 1;
    while (row[x1] == transparent) --x1;
    top = std::min(top, y), bottom = y;
    left = std::min(left, x0), right = std::max(right, x1);
  }
  if (bottom < 0) top = bottom = left = right = 0;
  if (top == 0 && left == 0 && bottom == r.height - 1 && right == r.width - 1) return;
  const int w = right - left + 1, h = bottom - top + 1;
  for (std::vector<Pixel>* p : {&see_through, &opaque}) {
    std::vector<Pixel>& v = *p;
    for (int y = 0; y < h; ++y)
      std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(y + top) * r.width + left, w,
                  v.begin() + static_cast<std::ptrdiff_t>(y) * w);
    v.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  }
  r = {r.x + left, r.y + top, w, h};
}

// A frame's pixels as an animation writer writes them: the rectangle of the pixels it changes,
// and those pixels, opaque or with the unchanged ones transparent (see_through).
template <typename Pixel>
struct FramePixels {
  PixelRect rect{};
  std::vector<Pixel> pixels;
  bool see_through = false;
};

template <typename Pixel>
class FrameDrawer {
 public:
  // draw: a canvas's cells in a rectangle as pixels, rect.width * cell width a row.
  using Drawing = std::function<void(const Canvas&, const CellRect&, std::vector<Pixel>&)>;
  // size_of: the bytes a writer's encoding of pixels in a rectangle takes (it may change them).
  using SizeOf = std::function<std::size_t(const PixelRect&, std::vector<Pixel>&)>;
  FrameDrawer(Drawing draw, Pixel transparent, const Font& font)
      : draw_(std::move(draw)), transparent_(transparent), font_(font) {}

  // The first frame whole and opaque; every later one cut to the pixels it changes, transparent
  // where it has many unchanged pixels, opaque where it has few, and in between the smaller way
  // as size_of measures both.
  FramePixels<Pixel>& Draw(const Frame& frame, const SizeOf& size_of) {
    // Shares of unchanged pixels: below the first opaque, above the second transparent.
    constexpr double kOpaqueBelow = 0.05, kTransparentAbove = 0.6;
    out_.rect = PixelsOf(frame.changed, *frame.picture, font_);
    out_.see_through = false;
    draw_(*frame.picture, frame.changed, out_.pixels);
    if (frame.index == 0) return out_;
    draw_(*frame.previous, frame.changed, before_);
    see_through_ = out_.pixels;
    const std::size_t same = MarkUnchanged(see_through_, before_, transparent_);
    const double share = static_cast<double>(same) / static_cast<double>(see_through_.size());
    CropToChanged(out_.rect, see_through_, out_.pixels, transparent_);
    bool use_clear = share > kTransparentAbove;
    if (share >= kOpaqueBelow && !use_clear) {
      trial_ = out_.pixels;
      const std::size_t opaque = size_of(out_.rect, trial_);
      trial_ = see_through_;
      use_clear = size_of(out_.rect, trial_) < opaque;
    }
    if (use_clear) {
      out_.pixels.swap(see_through_);
      out_.see_through = true;
    }
    return out_;
  }

 private:
  Drawing draw_;
  Pixel transparent_;
  const Font& font_;
  FramePixels<Pixel> out_;
  std::vector<Pixel> before_, see_through_, trial_;
};

// A canvas's cells in a rectangle as opaque 0xAARRGGBB words, their exact colours.
void DrawArgb(const Canvas& canvas, const Font& font, const CellRect& rect,
              std::vector<std::uint32_t>& out);

// The pixel size of motion's frames drawn with font: false with why in error when it is past
// kMostAnimationSide.
bool AnimationPixels(const Motion& motion, const Font& font, PixelRect& whole, std::string& error);

// Flushes out: false with why in error when the stream's writes failed.
bool Flushed(std::FILE* out, std::string& error);

// A frame's delay in whole ticks of unit_us (10,000 for a GIF's hundredths), counted from the
// animation's start so that rounding never adds up; at least one shortest frame's worth.
std::int64_t DelayTicks(const Frame& frame, std::int64_t unit_us);

}  // namespace formats
