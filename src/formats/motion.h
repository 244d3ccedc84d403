// The frame model: a file played as quire-play plays it (the art reading, LF as a terminal with
// onlcr shows it, FF and ESC[2J clearing) at a line's baud rate, sampled a number of times a
// second into timed pictures of cells. Only samples that differ become frames (the delays of
// those that do not are merged into the frame before), each with the rectangle of cells it
// changed. Blinking cells (no iCE) blink at the VGA's rate; a picture that never changes (a
// still, or art that is whole in its first frame) and blinks is a two-frame loop. Pure: bytes and
// numbers in, frames out, no clock, no descriptor. The animation writers (GIF, APNG, WebP,
// asciicast) and the browser's play all take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "formats/art_reader.h"
#include "formats/canvas.h"

namespace formats {

// One phase of the VGA's blink: 16 frames of its 70 Hz refresh, in microseconds.
inline constexpr std::int64_t kBlinkPhaseUs = 228'571;
// Browsers show a delay under 20 ms as 100 ms: no frame is shorter.
inline constexpr std::int64_t kShortestFrameUs = 20'000;
inline constexpr int kMostFps = 50;

struct MotionOptions {
  std::uint32_t baud = 28'800;       // 0: a frame each screenful of glyphs written
  int fps = 10;                      // samples a second, 1 to kMostFps
  std::int64_t hold_us = 3'000'000;  // how long the last frame stays
  bool blink = true;                 // blinking cells blink (without iCE)
  // The most frames: past them the animation ends on the finished picture.
  std::size_t max_frames = 100'000;
  // The most cells a frame holds: rows past them are cut (and the note says so).
  std::size_t max_cells = 80 * 400;
};

// How a file is read as it plays (the art reading, FF clearing), width columns, iCE or not, at
// most max_cells cells: the animations' frames and the browser's play both read it so.
ArtReadOptions PlayedReading(int width, bool ice, std::size_t max_cells);

// Cells x..x+width-1, y..y+height-1.
struct CellRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

struct Frame {
  const Canvas* picture = nullptr;   // the whole frame: Width() x Height() cells
  const Canvas* previous = nullptr;  // the frame before it; blanks before the first
  CellRect changed;                  // where picture differs from previous (all of it first)
  std::int64_t start_us = 0;
  std::int64_t duration_us = 0;
  std::size_t played = 0;  // bytes of the file played when it shows
  std::size_t index = 0;
};

class Motion {
 public:
  // A picture that does not play (BIN, XBin, ... or a picture already read): one frame, or the
  // blink's two.
  Motion(const Canvas& still, const MotionOptions& options);
  // bytes (the art without SAUCE; they must outlive the motion) played as ANSI art, drawn with
  // look's width, iCE, font, palette and letter spacing.
  Motion(const Canvas& look, std::span<const std::uint8_t> bytes, const MotionOptions& options);
  ~Motion();
  Motion(const Motion&) = delete;
  Motion& operator=(const Motion&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether a frame has 24-bit colours (then Canvas::rgb is filled in every frame).
  bool TrueColour() const { return true_colour_; }
  // What every frame is drawn with (width, iCE, font, palette, spacing); its cells are the still's.
  const Canvas& Look() const { return look_; }
  // What the animation could not show (rows cut, frames cut), empty when nothing.
  const std::string& Note() const { return note_; }

  // The next frame; false after the last. The pictures stay valid until the next call.
  bool Next(Frame& frame);
  // Back to before the first frame, for a writer that needs two passes.
  void Rewind();

 private:
  // Fills work_ with the sample after sample_ and says whether there was one.
  bool Sample();
  void View(std::int64_t time_us, bool final_picture);
  CellRect Difference(const Canvas& a, const Canvas& b) const;
  bool Blinking(const Canvas& c) const;

  Canvas look_;
  std::span<const std::uint8_t> bytes_;
  bool plays_ = false;
  MotionOptions options_;
  ArtReadOptions reading_;
  int width_ = 0, height_ = 0;
  bool true_colour_ = false;
  std::string note_;
  std::unique_ptr<ArtReading> reader_;
  Canvas shown_, previous_, work_;
  // The state of the look-ahead: where the next frame starts, when one was found.
  enum class State { kStart, kShowing, kDone } state_ = State::kStart;
  bool next_found_ = false;
  CellRect shown_rect_, next_rect_;
  std::int64_t shown_start_ = 0, next_start_ = 0;
  std::size_t shown_played_ = 0, next_played_ = 0;
  std::size_t index_ = 0;
  std::uint64_t sample_ = 0;  // the sample work_ last held
  std::int64_t sample_us_ = 0;
  std::int64_t end_us_ = 0;  // when the last byte had been played
  bool ended_ = false;       // the finished picture has been sampled
  // A picture that never changes and blinks: its dark phase is still to come / has come.
  bool blink_pending_ = false, blink_loop_ = false;
};

}  // namespace formats
