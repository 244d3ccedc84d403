// What the palette animations (GIF, APNG) share: one palette for every frame, a frame's changed
// cells drawn as palette indices, the pixels that stay as they were made transparent, and the
// delays as whole ticks of a format's unit without the rounding adding up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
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
  // The frames motion has.
  std::size_t Frames() const { return frames_; }

  // The changed cells of canvas as indices, rect.width * cell width a row.
  void Draw(const Canvas& canvas, const Font& font, const CellRect& rect,
            std::vector<std::uint8_t>& out);

 private:
  std::uint8_t IndexOf(std::uint32_t rgb);

  std::vector<std::uint32_t> colours_;
  std::uint8_t transparent_ = 0;
  bool true_colour_ = false;
  std::size_t frames_ = 0;
  std::array<std::uint8_t, 16> of_palette_{};  // palette index to animation index
  std::unordered_map<std::uint32_t, std::uint8_t> of_rgb_;
  std::vector<std::uint32_t> words_;
};

// The pixel rectangle of cells.
struct PixelRect {
  int x, y, width, height;
};
PixelRect PixelsOf(const CellRect& cells, const Canvas& canvas, const Font& font);

// A frame's pixels as a palette animation writes them: the rectangle of the pixels it changes,
// and those pixels, opaque or with the unchanged ones transparent (see_through).
struct FramePixels {
  PixelRect rect{};
  std::vector<std::uint8_t> pixels;
  bool see_through = false;
};

class FrameDrawer {
 public:
  // size_of: the bytes a writer's encoding of pixels in a rectangle takes (it may change them).
  using SizeOf = std::function<std::size_t(const PixelRect&, std::vector<std::uint8_t>&)>;
  FrameDrawer(AnimationPalette& palette, const Font& font) : palette_(palette), font_(font) {}
  // The first frame whole and opaque; every later one cut to the pixels it changes, transparent
  // where it has many unchanged pixels, opaque where it has few, and in between the smaller way
  // as size_of measures both.
  FramePixels& Draw(const Frame& frame, const SizeOf& size_of);

 private:
  AnimationPalette& palette_;
  const Font& font_;
  FramePixels out_;
  std::vector<std::uint8_t> before_, see_through_, trial_;
};

// The pixel size of motion's frames drawn with font: false with why in error when it is past
// kMostAnimationSide.
bool AnimationPixels(const Motion& motion, const Font& font, PixelRect& whole, std::string& error);

// Flushes out: false with why in error when the stream's writes failed.
bool Flushed(std::FILE* out, std::string& error);

// Sets the pixels of now that equal before's to transparent; answers how many did.
std::size_t MarkUnchanged(std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& before,
                          std::uint8_t transparent);

// A frame's delay in whole ticks of unit_us (10,000 for a GIF's hundredths), counted from the
// animation's start so that rounding never adds up; at least one shortest frame's worth.
std::int64_t DelayTicks(const Frame& frame, std::int64_t unit_us);

}  // namespace formats
