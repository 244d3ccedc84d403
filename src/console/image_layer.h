// Images over the cell grid: what a terminal that draws pictures (sixel, the kitty graphics
// protocol, iTerm2 inline images) shows above its cells, kept as strips of one cell row each, so a
// frame sends only the strips that are not on the screen yet, a picture scrolled by whole rows is
// moved by the terminal itself, and nothing drawn is ever left behind when the cells come back.
// Pure: it plans bytes around a ScreenUpdater's and touches no terminal; the pixels come from an
// ImageSource, which the program implements with the formats' encoders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/encoder.h"
#include "console/graphics_support.h"
#include "console/screen_updater.h"

namespace console {

// The name the info panel and the footer show ("sixel", "kitty", "iTerm2", "none").
const char* ProtocolName(ImageProtocol protocol);
// Whether images can be placed: a protocol and the cell's size in pixels.
inline bool ImagesUsable(const GraphicsSupport& g) {
  return g.protocol != ImageProtocol::kNone && g.CellKnown();
}

// The pixels of an image, encoded on request for a terminal.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Appends the bytes that show pixels [x, x + w) x [y, y + h), their top-left at the cursor:
  // a sixel (transparent where unset) or an iTerm2 image; for kitty, transmitted and displayed as
  // image id with the cursor left where it is (C=1) and no answer (q=2).
  virtual void Encode(ImageProtocol protocol, int x, int y, int w, int h, std::uint32_t id,
                      std::string& out) const = 0;
};

// One image of a frame: source pixels from (x, y) on, over a rectangle of screen cells (0-based),
// shown in the cells visible marks (cols x rows, row after row; empty: all of them).
struct ImagePlacement {
  std::shared_ptr<const ImageSource> source;
  int col = 0, row = 0, cols = 0, rows = 0;
  int x = 0, y = 0;
  std::vector<std::uint8_t> visible;
};

class ImageLayer {
 public:
  void SetGraphics(const GraphicsSupport& graphics);
  const GraphicsSupport& Caps() const { return caps_; }

  // The next frame's images (none: the cells alone).
  void SetPlacements(std::vector<ImagePlacement> placements);
  // Forgets what the terminal shows (it was cleared, or taken back after a stop).
  void Invalidate();
  // Whether an image is on the screen, as far as the layer knows; and whether one may be (the
  // screen was forgotten while one was).
  bool Showing() const;
  bool MayShow() const { return stale_ || Showing(); }
  // What may have been on the screen has been removed.
  void Forgotten() { stale_ = false; }

  // Before the cells of a frame of width x height go out: strips no longer wanted are removed
  // (their cells drawn again, or kitty's images deleted: those bytes go to pre), a picture
  // scrolled by whole rows is scrolled by the terminal, and the rows holding images are kept
  // out of the updater's own scrolling.
  void Before(ScreenUpdater& updater, int width, int height, std::string& pre);
  // After the cells: the strips not on the screen yet, through enc (whose cursor they move).
  void After(const ScreenUpdater& updater, Encoder& enc);

  // The strips a frame sent, for tests and benches.
  int StripsDrawn() const { return strips_drawn_; }

 private:
  struct Strip {
    std::shared_ptr<const ImageSource> source;
    int col = 0, x = 0, y = 0, w = 0, h = 0;
    std::uint32_t id = 0;  // kitty's image id
    bool operator==(const Strip& o) const {
      return source == o.source && col == o.col && x == o.x && y == o.y && w == o.w && h == o.h;
    }
  };
  using Row = std::vector<Strip>;
  void Want(int width, int height);
  void Scroll(ScreenUpdater& updater, int width, int height, std::string& pre);
  void Delete(const Strip& s, std::string& pre) const;
  int Cells(const Strip& s) const;

  GraphicsSupport caps_;
  std::vector<ImagePlacement> placements_, last_placements_;
  std::vector<Row> shown_, wanted_;
  std::uint32_t next_id_ = 1;
  // The screen was forgotten with images perhaps on it.
  bool stale_ = false;
  int strips_drawn_ = 0;
};

}  // namespace console
