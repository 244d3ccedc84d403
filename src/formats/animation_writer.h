// The animation writers' table: one row per format an animation is written in, each in its
// writer's file (gif_writer, apng_writer, webp_writer, cast_writer). A writer takes the frame
// model and writes the whole animation to a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/encoder.h"
#include "formats/font.h"
#include "formats/motion.h"

namespace formats {

struct AnimationSettings {
  const Font* replacement = nullptr;  // QUIRE_FONT's font in place of the built-in ones, or null
  int loop = 0;                       // times the animation plays; 0: for ever
  // The asciicast's: its colours, and the baud rate its events are timed by (0: the frames').
  console::ColourDepth colours = console::ColourDepth::kTrueColour;
  std::uint32_t baud = 0;
};

struct AnimationWriter {
  std::string_view name;       // as --to names it
  std::string_view extension;  // without the dot
  bool image;                  // pixels (never written to a terminal), not text
  // false with why in error when the animation could not be written whole.
  bool (*write)(Motion& motion, const AnimationSettings& settings, std::FILE* out,
                std::string& error);
};

extern const AnimationWriter kGifWriter;
extern const AnimationWriter kApngWriter;
extern const AnimationWriter kWebpWriter;
extern const AnimationWriter kCastWriter;

// The largest side of an animation's frames, in pixels: WebP's limit, well within GIF's and APNG's.
inline constexpr std::size_t kMostAnimationSide = 16383;

}  // namespace formats
