// An animation as a lossless WebP through libwebp's animation encoder, which finds each frame's
// changed rectangle and its transparency itself: it is handed every frame whole, kept in one
// picture that only the changed cells are drawn into. No key frames are inserted past the first,
// which keeps the file small.
#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "formats/animation_writer.h"
#include "formats/frame_pixels.h"
#include "formats/rasterizer.h"

namespace formats {
namespace {

// libwebp's lossless presets run 0 (fast) to 9 (small); the middle is most of the size for a
// fraction of the time.
constexpr int kLosslessLevel = 6;

class Encoder {
 public:
  Encoder(int width, int height, int loop) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) return;
    options.anim_params.loop_count = loop;
    options.anim_params.bgcolor = 0xFF000000u;
    options.kmax = 0;  // no key frames inserted
    options.allow_mixed = 0;
    encoder_ = WebPAnimEncoderNew(width, height, &options);
  }
  ~Encoder() {
    if (encoder_ != nullptr) WebPAnimEncoderDelete(encoder_);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  WebPAnimEncoder* get() const { return encoder_; }
  std::string Why() const {
    const char* why = encoder_ != nullptr ? WebPAnimEncoderGetError(encoder_) : nullptr;
    return why != nullptr && *why != '\0' ? why : "cannot encode the WebP animation";
  }

 private:
  WebPAnimEncoder* encoder_ = nullptr;
};

class Picture {
 public:
  Picture(int width, int height) {
    if (!WebPPictureInit(&picture_)) return;
    picture_.use_argb = 1;
    picture_.width = width;
    picture_.height = height;
    ok_ = WebPPictureAlloc(&picture_) != 0;
  }
  ~Picture() { WebPPictureFree(&picture_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool ok() const { return ok_; }
  WebPPicture* get() { return &picture_; }

 private:
  WebPPicture picture_{};
  bool ok_ = false;
};

bool WriteWebp(Motion& motion, const AnimationSettings& settings, std::FILE* out,
               std::string& error) {
  const Font& font = FontFor(motion.Look(), settings.replacement);
  PixelRect whole{};
  if (!AnimationPixels(motion, font, whole, error)) return false;
  WebPConfig config;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, kLosslessLevel))
    return error = "cannot set up the WebP encoder", false;
  Encoder encoder(whole.width, whole.height, settings.loop);
  Picture picture(whole.width, whole.height);
  if (encoder.get() == nullptr || !picture.ok()) return error = "out of memory", false;
  WebPPicture* pic = picture.get();
  const auto stride = static_cast<std::size_t>(pic->argb_stride);
  Frame frame;
  std::int64_t end_ms = 0;
  const auto ms = [](std::int64_t us) { return (us + 500) / 1000; };
  while (motion.Next(frame)) {
    const Rasterizer raster(*frame.picture, font);
    const CellRect& c = frame.changed;
    for (int y = c.y; y < c.y + c.height; ++y) {
      std::uint32_t* at =
          pic->argb +
          static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.CellHeight()) * stride +
          static_cast<std::size_t>(c.x) * static_cast<std::size_t>(raster.CellWidth());
      raster.ColourRows(y, c.x, c.x + c.width, at, stride);
      for (int r = 0; r < raster.CellHeight(); ++r)
        for (int x = 0; x < c.width * raster.CellWidth(); ++x)
          at[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(x)] |= 0xFF000000u;
    }
    if (!WebPAnimEncoderAdd(encoder.get(), pic, static_cast<int>(ms(frame.start_us)), &config))
      return error = encoder.Why(), false;
    end_ms = std::max(ms(frame.start_us + frame.duration_us), ms(frame.start_us) + 20);
  }
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, static_cast<int>(end_ms), nullptr))
    return error = encoder.Why(), false;
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder.get(), &data)) return error = encoder.Why(), false;
  const bool written = std::fwrite(data.bytes, 1, data.size, out) == data.size;
  WebPDataClear(&data);
  if (!written) return error = std::string("cannot write: ") + std::strerror(errno), false;
  return Flushed(out, error);
}

}  // namespace

const AnimationWriter kWebpWriter = {"webp", "webp", true, WriteWebp};

}  // namespace formats
