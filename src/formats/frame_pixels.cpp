/*
 * Turns an animation's frames into pixels, as indices into one shared palette or as opaque 32-bit
 * words, and works out pixel sizes and delays. The palette comes first: its constructor plays the
 * whole motion and rewinds it, so the colours are settled before a frame is drawn. Drawing then
 * has the rasterizer fill one row of cells at a time and maps the result to indices, through a
 * 16-entry table or, for 24-bit colours, a map that grows as dropped colours turn up.
 */
#include "formats/frame_pixels.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "formats/animation_writer.h"
#include "formats/rasterizer.h"

namespace formats {
namespace {

constexpr std::size_t kMostColours = 255;  // and the transparent index

// Starts at 2, so n = 1 still gives 2; 5 gives 8 and 256 stays 256.
int PowerOfTwoAtLeast(std::size_t n) {
  int size = 2;
  while (static_cast<std::size_t>(size) < n) size *= 2;
  return size;
}

// Squared distance over the three colour bytes; it ranks colours without needing a root, and black
// to white is 3 * 255 * 255 = 195075.
long Distance(std::uint32_t a, std::uint32_t b) {
  long d = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const long c = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
    d += c * c;
  }
  return d;
}

}  // namespace

AnimationPalette::AnimationPalette(Motion& motion, const Font& font) {
  true_colour_ = motion.TrueColour();
  std::array<bool, 16> used{};
  std::array<std::uint32_t, 16> palette = kVgaPalette;
  std::unordered_map<std::uint32_t, std::size_t> counts;
  Frame frame;
  while (motion.Next(frame)) {
    const Rasterizer raster(*frame.picture, font);
    palette = raster.Palette();
    for (int y = frame.changed.y; y < frame.changed.y + frame.changed.height; ++y)
      for (int x = frame.changed.x; x < frame.changed.x + frame.changed.width; ++x) {
        // The colours the rasterizer can draw the cell in: its foreground and its background.
        const Rasterizer::CellLook look = raster.Look(x, y);
        if (!true_colour_) {
          used[static_cast<std::size_t>(look.foreground)] = true;
          used[static_cast<std::size_t>(look.background)] = true;
          continue;
        }
        const auto [f, b] = raster.Colours(x, y, look);
        // Counted by changed cells, not by pixels, so a colour redrawn in ten frames weighs ten
        // times.
        ++counts[f];
        ++counts[b];
      }
  }
  motion.Rewind();
  if (!true_colour_) {
    // Only the colours the frames use: fewer bits a pixel make a smaller image.
    for (std::size_t i = 0; i < 16; ++i) {
      if (!used[i]) continue;
      // Used colours 0, 7 and 12 become indices 0, 1 and 2; the transparent index is then 3 and
      // the palette has 4 entries.
      of_palette_[i] = static_cast<std::uint8_t>(colours_.size());
      colours_.push_back(palette[i]);
    }
  } else {
    std::vector<std::pair<std::size_t, std::uint32_t>> by_use;
    for (const auto& [rgb, count] : counts) by_use.emplace_back(count, rgb);
    // Equal counts are ordered by colour, since the map's own order is unspecified and would
    // otherwise decide which colours are kept.
    std::sort(by_use.begin(), by_use.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    if (by_use.size() > kMostColours) by_use.resize(kMostColours);
    for (const auto& [count, rgb] : by_use) {
      of_rgb_[rgb] = static_cast<std::uint8_t>(colours_.size());
      colours_.push_back(rgb);
    }
  }
  // At most 255 colours come before it, so the index fits a byte. Entries after it are black
  // padding, and IndexOf stops short of both.
  transparent_ = static_cast<std::uint8_t>(colours_.size());
  colours_.resize(static_cast<std::size_t>(PowerOfTwoAtLeast(colours_.size() + 1)), 0);
}

int AnimationPalette::Bits() const {
  int bits = 1;
  while ((1 << bits) < Size()) ++bits;
  return bits;
}

std::uint8_t AnimationPalette::IndexOf(std::uint32_t rgb) {
  const auto found = of_rgb_.find(rgb);
  if (found != of_rgb_.end()) return found->second;
  // A colour past the most kept: the nearest kept one, remembered.
  std::uint8_t best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < transparent_; ++i) {
    const long d = Distance(rgb, colours_[i]);
    if (d < best_distance) best = static_cast<std::uint8_t>(i), best_distance = d;
  }
  of_rgb_[rgb] = best;
  return best;
}

void AnimationPalette::Draw(const Canvas& canvas, const Font& font, const CellRect& rect,
                            std::vector<std::uint8_t>& out) {
  const Rasterizer raster(canvas, font);
  const auto width = static_cast<std::size_t>(rect.width * raster.CellWidth());
  const auto rows = static_cast<std::size_t>(raster.CellHeight());
  out.resize(width * rows * static_cast<std::size_t>(rect.height));
  if (!true_colour_) {
    for (int y = 0; y < rect.height; ++y)
      raster.IndexRows(rect.y + y, rect.x, rect.x + rect.width,
                       out.data() + static_cast<std::size_t>(y) * rows * width, width);
    // A colour the constructor did not see maps to 0, so the frames and font drawn here must be
    // those it played.
    for (std::uint8_t& p : out) p = of_palette_[p & 0x0F];
    return;
  }
  words_.resize(width * rows);
  for (int y = 0; y < rect.height; ++y) {
    raster.ColourRows(rect.y + y, rect.x, rect.x + rect.width, words_.data(), width);
    std::uint8_t* at = out.data() + static_cast<std::size_t>(y) * rows * width;
    std::uint32_t last = Canvas::kPaletteColour;
    std::uint8_t last_index = 0;
    for (std::size_t i = 0; i < words_.size(); ++i) {
      if (words_[i] != last) last = words_[i], last_index = IndexOf(last);
      at[i] = last_index;
    }
  }
}

void DrawArgb(const Canvas& canvas, const Font& font, const CellRect& rect,
              std::vector<std::uint32_t>& out) {
  const Rasterizer raster(canvas, font);
  const auto width = static_cast<std::size_t>(rect.width * raster.CellWidth());
  const auto rows = static_cast<std::size_t>(raster.CellHeight());
  out.resize(width * rows * static_cast<std::size_t>(rect.height));
  for (int y = 0; y < rect.height; ++y)
    raster.ColourRows(rect.y + y, rect.x, rect.x + rect.width,
                      out.data() + static_cast<std::size_t>(y) * rows * width, width);
  // With the top byte set, 0x00AA0000 becomes 0xFFAA0000, so no drawn pixel can equal a word whose
  // alpha is 0.
  for (std::uint32_t& p : out) p |= 0xFF000000u;
}

std::int64_t DelayTicks(const Frame& frame, std::int64_t unit_us) {
  const auto ticks = [unit_us](std::int64_t us) { return (us + unit_us / 2) / unit_us; };
  const std::int64_t shortest = (kShortestFrameUs + unit_us - 1) / unit_us;
  // Start and end are rounded separately and subtracted: with a unit of 10,000, three frames of
  // 33,333 us end at ticks 3, 7 and 10, so they last 3, 4 and 3, where rounding each length alone
  // would lose a tick.
  return std::max(ticks(frame.start_us + frame.duration_us) - ticks(frame.start_us), shortest);
}

bool AnimationPixels(const Motion& motion, const Font& font, PixelRect& whole, std::string& error) {
  whole = PixelsOf({0, 0, motion.Width(), motion.Height()}, motion.Look(), font);
  if (static_cast<std::size_t>(whole.width) <= kMostAnimationSide &&
      static_cast<std::size_t>(whole.height) <= kMostAnimationSide)
    return true;
  error = "the picture is too large for an animation (" + std::to_string(whole.width) + " x " +
          std::to_string(whole.height) + " pixels; at most " + std::to_string(kMostAnimationSide) +
          " a side)";
  return false;
}

bool Flushed(std::FILE* out, std::string& error) {
  // The stream's error flag stays set after an earlier failed write, so that is caught even if
  // this flush succeeds; EIO stands in when errno holds nothing.
  if (std::fflush(out) == 0 && std::ferror(out) == 0) return true;
  error = std::string("cannot write: ") + std::strerror(errno != 0 ? errno : EIO);
  return false;
}

PixelRect PixelsOf(const CellRect& cells, const Canvas& canvas, const Font& font) {
  const Rasterizer raster(canvas, font);
  return {cells.x * raster.CellWidth(), cells.y * raster.CellHeight(),
          cells.width * raster.CellWidth(), cells.height * raster.CellHeight()};
}

}  // namespace formats
