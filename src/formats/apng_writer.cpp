// An animation as an APNG, written on zlib (libpng has no APNG): the PNG chunks with acTL, fcTL
// and fdAT beside them. Every frame after the first only the rectangle of pixels it changes,
// drawn over the one before (blend "over"), its unchanged pixels transparent where that is
// smaller. The pixels are RGBA, every colour exact (24-bit ones too): readers (Pillow among them)
// blend a palette image's transparent index as if it were opaque. Delays in milliseconds,
// counted from the start.
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "formats/animation_writer.h"
#include "formats/frame_pixels.h"
#include "formats/rasterizer.h"

namespace formats {
namespace {

constexpr std::int64_t kTickUs = 1'000;
constexpr int kLevel = 9;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

class Png {
 public:
  explicit Png(std::FILE* out) : out_(out) {}
  // One chunk: length, type, data, CRC of type and data.
  bool Chunk(std::string_view type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> head;
    Put32(head, static_cast<std::uint32_t>(data.size()));
    head.insert(head.end(), type.begin(), type.end());
    uLong crc = crc32(0, head.data() + 4, 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    std::vector<std::uint8_t> tail;
    Put32(tail, static_cast<std::uint32_t>(crc));
    return Write(head) && Write(data) && Write(tail);
  }
  bool Write(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size())
      return true;
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  std::string Why() const { return std::string("cannot write: ") + std::strerror(error_); }

 private:
  std::FILE* out_;
  int error_ = 0;
};

// Rows of pixels, each after its filter byte (none: cells repeat whole, which deflate finds), as
// one zlib stream.
bool Deflate(const PixelRect& r, const std::vector<std::uint32_t>& pixels,
             std::vector<std::uint8_t>& raw, std::vector<std::uint8_t>& out) {
  raw.clear();
  raw.reserve((static_cast<std::size_t>(r.width) * 4 + 1) * static_cast<std::size_t>(r.height));
  for (int y = 0; y < r.height; ++y) {
    raw.push_back(0);
    const auto* row =
        pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width);
    for (int x = 0; x < r.width; ++x) {
      // 0xAARRGGBB as red, green, blue, alpha.
      const std::uint32_t c = row[x];
      raw.insert(raw.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  out.resize(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), kLevel) != Z_OK)
    return false;
  out.resize(size);
  return true;
}

// fcTL's delay: milliseconds while they fit, else hundredths, else seconds.
void PutDelay(std::vector<std::uint8_t>& out, std::int64_t ms) {
  std::int64_t num = ms, den = 1000;
  if (num > 65535) num = (ms + 5) / 10, den = 100;
  if (num > 65535) num = std::min<std::int64_t>((ms + 500) / 1000, 65535), den = 1;
  Put16(out, static_cast<std::uint16_t>(num));
  Put16(out, static_cast<std::uint16_t>(den));
}

bool WriteApng(Motion& motion, const AnimationSettings& settings, std::FILE* out,
               std::string& error) {
  const Font& font = FontFor(motion.Look(), settings.replacement);
  PixelRect whole{};
  if (!AnimationPixels(motion, font, whole, error)) return false;
  // acTL comes first and counts the frames: a pass to count them.
  std::size_t frames = 0;
  for (Frame f; motion.Next(f);) ++frames;
  motion.Rewind();
  Png png(out);
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> data(std::begin(kSignature), std::end(kSignature));
  if (!png.Write(data)) return error = png.Why(), false;
  data.clear();
  Put32(data, static_cast<std::uint32_t>(whole.width));
  Put32(data, static_cast<std::uint32_t>(whole.height));
  data.insert(data.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  bool ok = png.Chunk("IHDR", data);
  data.clear();
  Put32(data, static_cast<std::uint32_t>(frames));
  Put32(data, static_cast<std::uint32_t>(settings.loop));
  ok = ok && png.Chunk("acTL", data);
  if (!ok) return error = png.Why(), false;

  FrameDrawer<std::uint32_t> drawer(
      [&](const Canvas& c, const CellRect& r, std::vector<std::uint32_t>& out) {
        DrawArgb(c, font, r, out);
      },
      0, font);
  std::vector<std::uint8_t> raw, packed;
  const auto size_of = [&](const PixelRect& r, std::vector<std::uint32_t>& pixels) {
    return Deflate(r, pixels, raw, packed) ? packed.size() : SIZE_MAX;
  };
  std::uint32_t sequence = 0;
  Frame frame;
  while (motion.Next(frame)) {
    const FramePixels<std::uint32_t>& drawn = drawer.Draw(frame, size_of);
    const PixelRect& r = drawn.rect;
    data.clear();
    Put32(data, sequence++);
    Put32(data, static_cast<std::uint32_t>(r.width));
    Put32(data, static_cast<std::uint32_t>(r.height));
    Put32(data, static_cast<std::uint32_t>(r.x));
    Put32(data, static_cast<std::uint32_t>(r.y));
    PutDelay(data, DelayTicks(frame, kTickUs));
    data.push_back(0);  // dispose: none, the frame stays
    // Blend: over, which draws an opaque frame as "source" does (and some readers keep the
    // frame before wrongly after a "source" one); the first frame has nothing to go over.
    data.push_back(frame.index == 0 ? 0 : 1);
    if (!png.Chunk("fcTL", data)) return error = png.Why(), false;
    if (!Deflate(r, drawn.pixels, raw, packed)) return error = "out of memory", false;
    if (frame.index == 0) {
      if (!png.Chunk("IDAT", packed)) return error = png.Why(), false;
      continue;
    }
    data.clear();
    Put32(data, sequence++);
    data.insert(data.end(), packed.begin(), packed.end());
    if (!png.Chunk("fdAT", data)) return error = png.Why(), false;
  }
  if (!png.Chunk("IEND", {})) return error = png.Why(), false;
  return Flushed(out, error);
}

}  // namespace

const AnimationWriter kApngWriter = {"apng", "apng", true, WriteApng};

}  // namespace formats
