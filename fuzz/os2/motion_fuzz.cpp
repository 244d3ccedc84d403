// Any bytes played into frames: the frames keep one size, their changed rectangles lie inside
// them and cover every cell that changed, time only goes on, the count stays within its limit;
// the GIF and asciicast writers take the frames without a fault; and the reading a stretch at a
// time ends on the picture the whole reading gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "formats/animation_writer.h"
#include "formats/art_reader.h"
#include "formats/motion.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the pace, the rate and the width; the rest is the art.
  const std::uint32_t baud = data[0] % 4 == 0 ? 0 : 300u << (data[0] % 8);
  const int fps = 1 + data[1] % formats::kMostFps;
  const int width = 8 + data[1] % 80;
  const std::span<const std::uint8_t> art(data + 2, size - 2);

  formats::MotionOptions options;
  options.baud = baud;
  options.fps = fps;
  options.max_frames = 64;
  options.max_cells = 4096;
  formats::Canvas look;
  look.width = width;
  formats::Motion motion(look, art, options);
  formats::Frame frame;
  std::size_t frames = 0;
  std::int64_t time = -1;
  while (motion.Next(frame)) {
    ++frames;
    const formats::Canvas& now = *frame.picture;
    const formats::Canvas& before = *frame.previous;
    Check(now.width == motion.Width() && now.height == motion.Height());
    Check(now.cells.size() == static_cast<std::size_t>(now.width * now.height) * 2);
    const formats::CellRect& r = frame.changed;
    Check(r.x >= 0 && r.y >= 0 && r.width >= 1 && r.height >= 1);
    Check(r.x + r.width <= now.width && r.y + r.height <= now.height);
    Check(frame.start_us > time && frame.duration_us >= 0);
    time = frame.start_us;
    for (int y = 0; y < now.height; ++y)
      for (int x = 0; x < now.width; ++x) {
        const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        if (!inside)
          Check(now.Char(x, y) == before.Char(x, y) && now.Attr(x, y) == before.Attr(x, y));
      }
  }
  Check(frames >= 1 && frames <= options.max_frames);

  std::FILE* sink = std::fopen("/dev/null", "wb");
  if (sink != nullptr) {
    std::string error;
    for (const formats::AnimationWriter* writer : {&formats::kGifWriter, &formats::kCastWriter}) {
      motion.Rewind();
      Check(writer->write(motion, {}, sink, error));
    }
    std::fclose(sink);
  }

  // The reading a stretch at a time, cut where the second byte says.
  formats::ArtReadOptions reading;
  reading.width = width;
  reading.max_cells = 4096;
  formats::Canvas whole;
  formats::ReadAnsiArt(art, reading, whole);
  formats::ArtReading stretches(art, reading);
  for (std::size_t at = 0; !stretches.Done(); at += 1 + data[1] % 7) stretches.ReadTo(at);
  Check(stretches.Rows() == static_cast<std::size_t>(whole.height));
  const auto cells = stretches.Cells();
  for (std::size_t i = 0; i < cells.size(); ++i) Check(cells[i] == whole.cells[i]);
  return 0;
}
