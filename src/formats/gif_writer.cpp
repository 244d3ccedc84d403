// An animation as a GIF through giflib: one global palette (the colours the frames use, or up to
// 255 of a 24-bit piece's), every frame only the rectangle of pixels it changes, left in place for
// the next (disposal "do not dispose"), with the pixels it leaves alone transparent where that
// makes the frame smaller. Delays in hundredths of a second, counted from the start.
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/animation_writer.h"
#include "formats/frame_pixels.h"
#include "formats/rasterizer.h"

namespace formats {
namespace {

constexpr std::int64_t kTickUs = 10'000;
constexpr std::int64_t kLongestDelay = 65535;

struct Sink {
  std::FILE* out = nullptr;  // null: only counted
  std::size_t count = 0;
  int error = 0;
};

int Write(GifFileType* gif, const GifByteType* data, int n) {
  auto* sink = static_cast<Sink*>(gif->UserData);
  if (sink->out != nullptr &&
      std::fwrite(data, 1, static_cast<std::size_t>(n), sink->out) != static_cast<std::size_t>(n)) {
    sink->error = errno != 0 ? errno : EIO;
    return 0;
  }
  sink->count += static_cast<std::size_t>(n);
  return n;
}

class Gif {
 public:
  Gif(Sink& sink) : sink_(sink) { gif_ = EGifOpen(&sink_, Write, &error_); }
  ~Gif() {
    if (gif_ != nullptr) EGifCloseFile(gif_, &error_);
  }
  Gif(const Gif&) = delete;
  Gif& operator=(const Gif&) = delete;
  GifFileType* get() { return gif_; }
  // Writes the trailer; false when a write failed.
  bool Close() {
    const int ok = EGifCloseFile(gif_, &error_);
    gif_ = nullptr;
    return ok == GIF_OK;
  }
  std::string Why() const {
    if (sink_.error != 0) return std::string("cannot write: ") + std::strerror(sink_.error);
    const char* why = GifErrorString(error_ != 0 ? error_ : gif_ != nullptr ? gif_->Error : 0);
    return why != nullptr ? why : "cannot write the GIF image";
  }

 private:
  Sink& sink_;
  GifFileType* gif_ = nullptr;
  int error_ = 0;
};

bool Header(GifFileType* gif, int width, int height, const AnimationPalette& palette) {
  std::vector<GifColorType> colours(static_cast<std::size_t>(palette.Size()));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t c = palette.Colours()[i];
    colours[i] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                  static_cast<GifByteType>(c)};
  }
  ColorMapObject* map = GifMakeMapObject(palette.Size(), colours.data());
  if (map == nullptr) return false;
  EGifSetGifVersion(gif, true);
  const bool ok = EGifPutScreenDesc(gif, width, height, palette.Bits(), 0, map) == GIF_OK;
  GifFreeMapObject(map);
  return ok;
}

bool Loop(GifFileType* gif, int plays) {
  if (plays == 1) return true;  // no extension: shown once
  const int repeats = plays == 0 ? 0 : std::min(plays - 1, 65535);
  const GifByteType count[3] = {1, static_cast<GifByteType>(repeats & 0xFF),
                                static_cast<GifByteType>(repeats >> 8)};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, count) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool Control(GifFileType* gif, std::int64_t delay, int transparent) {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  gcb.DelayTime = static_cast<int>(delay);
  gcb.TransparentColor = transparent;
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
}

bool Image(GifFileType* gif, const PixelRect& r, std::vector<std::uint8_t>& pixels) {
  return EGifPutImageDesc(gif, r.x, r.y, r.width, r.height, false, nullptr) == GIF_OK &&
         EGifPutLine(gif, pixels.data(), static_cast<int>(pixels.size())) == GIF_OK;
}

bool WriteGif(Motion& motion, const AnimationSettings& settings, std::FILE* out,
              std::string& error) {
  const Font& font = FontFor(motion.Look(), settings.replacement);
  PixelRect whole{};
  if (!AnimationPixels(motion, font, whole, error)) return false;
  AnimationPalette palette(motion, font);
  Sink sink{out};
  Gif gif(sink);
  Sink trial_sink;
  Gif trial(trial_sink);
  if (gif.get() == nullptr || trial.get() == nullptr) return error = "out of memory", false;
  if (!Header(gif.get(), whole.width, whole.height, palette) || !Loop(gif.get(), settings.loop) ||
      !Header(trial.get(), whole.width, whole.height, palette))
    return error = gif.Why(), false;
  const std::uint8_t clear = palette.Transparent();
  FrameDrawer<std::uint8_t> drawer(
      [&](const Canvas& c, const CellRect& r, std::vector<std::uint8_t>& out) {
        palette.Draw(c, font, r, out);
      },
      clear, font);
  // The size a frame's image data takes, measured on the stream that only counts.
  const auto size_of = [&](const PixelRect& r, std::vector<std::uint8_t>& pixels) {
    const std::size_t start = trial_sink.count;
    return Image(trial.get(), r, pixels) ? trial_sink.count - start : SIZE_MAX;
  };
  Frame frame;
  while (motion.Next(frame)) {
    FramePixels<std::uint8_t>& drawn = drawer.Draw(frame, size_of);
    const int transparent = drawn.see_through ? clear : NO_TRANSPARENT_COLOR;
    PixelRect& rect = drawn.rect;
    std::vector<std::uint8_t>& now = drawn.pixels;
    std::int64_t delay = DelayTicks(frame, kTickUs);
    if (!Control(gif.get(), std::min(delay, kLongestDelay), transparent) ||
        !Image(gif.get(), rect, now))
      return error = gif.Why(), false;
    // A delay longer than a GIF holds goes on in frames of one transparent pixel.
    for (delay -= kLongestDelay; delay > 0; delay -= kLongestDelay) {
      std::vector<std::uint8_t> dot{clear};
      if (!Control(gif.get(), std::min(delay, kLongestDelay), clear) ||
          !Image(gif.get(), {0, 0, 1, 1}, dot))
        return error = gif.Why(), false;
    }
  }
  if (!gif.Close()) return error = gif.Why(), false;
  return Flushed(out, error);
}

}  // namespace

const AnimationWriter kGifWriter = {"gif", "gif", true, WriteGif};

}  // namespace formats
