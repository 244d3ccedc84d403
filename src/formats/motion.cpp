/*
 * Turns a still canvas or the bytes of an art file into timed frames, always looking one picture
 * ahead, because a frame's duration is known only once the next differing sample is found. The
 * constructors fix the frame size and colour mode and then rewind. Next shows the picture its
 * previous call found, then has Sample fill work_ until Difference reports a change. shown_,
 * previous_ and work_ share one size and trade places by swapping, so a Frame's pointers are good
 * only until the next call.
 */
#include "formats/motion.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace formats {
namespace {

constexpr std::uint8_t kBlankAttr = 0x07;
// A screenful, for the frames of an unpaced play: the glyphs of 25 rows.
constexpr std::uint64_t kScreenRows = 25;
// Bytes read at a time on the way to the next screenful: more than the longest sequence, so one
// always fits.
constexpr std::size_t kUnpacedStretch = 1024;

// A canvas of w x h blanks drawn as look draws.
void Blank(const Canvas& look, int w, int h, bool rgb, Canvas& c) {
  c.width = w;
  c.height = h;
  c.fill_attr = kBlankAttr;
  c.ice = look.ice;
  c.letter_spacing = look.letter_spacing;
  c.palette = look.palette;
  c.font_name = look.font_name;
  c.font = look.font;
  c.drawn_rows = h;
  const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  c.cells.resize(cells * 2);
  for (std::size_t i = 0; i < c.cells.size(); i += 2) {
    c.cells[i] = ' ';
    c.cells[i + 1] = kBlankAttr;
  }
  if (rgb)
    c.rgb.assign(cells * 2, Canvas::kPaletteColour);
  else
    c.rgb.clear();
}

// Blinking cells in their dark phase: the glyph in the background's colour.
void BlinkOff(Canvas& c) {
  for (std::size_t i = 1; i < c.cells.size(); i += 2) {
    const std::uint8_t attr = c.cells[i];
    if ((attr & 0x80) == 0) continue;
    // The high nibble stays and the low one takes the background's three bits: 0x9E (blink,
    // background 1, foreground 14) becomes 0x91, so glyph and ground are both colour 1.
    c.cells[i] = static_cast<std::uint8_t>((attr & 0xF0) | ((attr >> 4) & 7));
    // The copy carries the kPaletteColour marker too: a palette background then makes the glyph
    // fall back on the attribute nibble set just above.
    if (!c.rgb.empty()) c.rgb[i - 1] = c.rgb[i];
  }
}

}  // namespace

ArtReadOptions PlayedReading(int width, bool ice, std::size_t max_cells) {
  ArtReadOptions reading;
  reading.width = std::max(width, 1);
  const std::size_t most_rows =
      std::max<std::size_t>(max_cells / static_cast<std::size_t>(reading.width), 1);
  // The limit is rounded down to whole rows, but never below one: 32000 cells at width 132 give
  // 242 rows, so 31944 cells.
  reading.max_cells = most_rows * static_cast<std::size_t>(reading.width);
  reading.ice = ice;
  reading.form_feed_clears = true;
  return reading;
}

Motion::Motion(const Canvas& still, const MotionOptions& options)
    : look_(still), options_(options) {
  look_.cells.clear();
  look_.rgb.clear();
  width_ = std::max(still.width, 1);
  const std::size_t most_rows =
      std::max<std::size_t>(options.max_cells / static_cast<std::size_t>(width_), 1);
  int rows = std::max(still.height, 1);
  if (static_cast<std::size_t>(rows) > most_rows) {
    rows = static_cast<int>(most_rows);
    note_ = "animation cut at " + std::to_string(rows) + " rows";
  }
  height_ = rows;
  true_colour_ = !still.rgb.empty();
  // The picture itself, as every frame shows it.
  Canvas copy = still;
  // The still must end up with exactly width_ x rows cells, since Difference compares that many in
  // both canvases without looking at their sizes.
  if (copy.width < 1 || copy.height != rows) copy.Resize(width_, rows);
  look_.width = width_;
  look_.height = height_;
  look_.cells = std::move(copy.cells);
  look_.rgb = std::move(copy.rgb);
  // Difference reads rgb whenever true_colour_ is set, so the array has to exist even if the copy
  // comes back without one.
  if (true_colour_ && look_.rgb.empty())
    look_.rgb.assign(look_.cells.size(), Canvas::kPaletteColour);
  Rewind();
}

Motion::Motion(const Canvas& look, std::span<const std::uint8_t> bytes,
               const MotionOptions& options)
    : look_(look), bytes_(bytes), plays_(true), options_(options) {
  look_.cells.clear();
  look_.rgb.clear();
  width_ = std::max(look.width, 1);
  reading_ = PlayedReading(width_, look.ice, options.max_cells);
  // A first reading says how large the frames are and whether they need 24-bit colours.
  ArtReading first(bytes_, reading_);
  first.ReadTo(bytes_.size());
  // The size is settled before the first frame because all three canvases are made at it; at least
  // one row is kept for art that writes nothing.
  height_ = static_cast<int>(std::max<std::size_t>(first.MostRows(), 1));
  true_colour_ = first.EverRgb();
  if (first.Cut()) note_ = "animation cut at " + std::to_string(height_) + " rows";
  Rewind();
}

Motion::~Motion() = default;

void Motion::Rewind() {
  // Playing again needs a reader that starts at the first byte. A still has none, so reader_ may
  // be used only when plays_ is set.
  if (plays_) reader_ = std::make_unique<ArtReading>(bytes_, reading_);
  Blank(look_, width_, height_, true_colour_, shown_);
  Blank(look_, width_, height_, true_colour_, previous_);
  Blank(look_, width_, height_, true_colour_, work_);
  state_ = State::kStart;
  next_found_ = false;
  index_ = 0;
  sample_ = 0;
  sample_us_ = 0;
  ended_ = false;
  blink_pending_ = blink_loop_ = false;
}

bool Motion::Blinking(const Canvas& c) const {
  // With iCE bit 7 is part of the background colour, so nothing can blink.
  if (!options_.blink || c.ice) return false;
  for (std::size_t i = 1; i < c.cells.size(); i += 2)
    if (c.cells[i] & 0x80) return true;
  return false;
}

void Motion::View(std::int64_t time_us, bool final_picture) {
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * 2;
  const std::size_t rows =
      std::min<std::size_t>(reader_->Rows(), static_cast<std::size_t>(height_));
  const std::span<const std::uint8_t> cells = reader_->Cells();
  std::memcpy(work_.cells.data(), cells.data(), rows * row_bytes);
  // After the swaps work_ holds an older picture, so rows the reader has not reached must be
  // blanked or they would show stale cells.
  for (std::size_t i = rows * row_bytes; i < work_.cells.size(); i += 2) {
    work_.cells[i] = ' ';
    work_.cells[i + 1] = kBlankAttr;
  }
  if (true_colour_) {
    const std::span<const std::uint32_t> rgb = reader_->Rgb();
    std::size_t at = 0;
    // While the reader has no 24-bit colours, at stays 0 and the fill below marks the whole frame
    // as palette coloured.
    if (!rgb.empty()) {
      std::copy_n(rgb.begin(), rows * row_bytes, work_.rgb.begin());
      at = rows * row_bytes;
    }
    std::fill(work_.rgb.begin() + static_cast<std::ptrdiff_t>(at), work_.rgb.end(),
              Canvas::kPaletteColour);
  }
  // Phases count from time 0: up to 228570 us cells are lit, from 228571 to 457141 they are dark,
  // so a sample at 300000 us is dark. The finished picture is left lit, since it is the one that
  // is held.
  const bool dark =
      options_.blink && !look_.ice && !final_picture && (time_us / kBlinkPhaseUs) % 2 == 1;
  if (dark) BlinkOff(work_);
}

bool Motion::Sample() {
  if (ended_) {
    // A picture that never changes and blinks: its dark phase, then the loop starts again.
    if (!blink_pending_) return false;
    blink_pending_ = false;
    blink_loop_ = true;
    work_.cells = shown_.cells;
    work_.rgb = shown_.rgb;
    BlinkOff(work_);
    // One phase after the start at 0, so the first frame's duration comes out as kBlinkPhaseUs;
    // blink_loop_ gives the second frame the same.
    sample_us_ = kBlinkPhaseUs;
    return true;
  }
  const std::uint64_t sample = state_ == State::kStart ? 0 : sample_ + 1;
  const auto fps = static_cast<std::uint64_t>(std::clamp(options_.fps, 1, kMostFps));
  // Computed from the sample number rather than by adding steps, so rounding does not pile up: at
  // 30 fps sample 1 is at 33333 us and sample 3 at exactly 100000 us.
  const auto time_us = static_cast<std::int64_t>(sample * 1'000'000 / fps);
  sample_ = sample;
  sample_us_ = time_us;
  if (!plays_) {
    work_.cells = look_.cells;
    work_.rgb = look_.rgb;
    ended_ = true;
    end_us_ = 0;
    blink_pending_ = Blinking(work_);
    return true;
  }
  // The last frame a cut animation may have shows the finished picture.
  const bool cut = options_.max_frames <= 1 || index_ + 2 >= options_.max_frames;
  if (cut && state_ != State::kStart && !reader_->Done()) {
    reader_->ReadTo(bytes_.size());
    if (note_.empty())
      note_ = "animation cut at " + std::to_string(options_.max_frames) + " frames";
  } else if (state_ == State::kStart && options_.max_frames <= 1) {
    reader_->ReadTo(bytes_.size());
  } else if (options_.baud > 0) {
    // A byte takes ten bits of line time: at 28800 baud and 10 fps sample 1 reads up to byte 288
    // and sample 2 up to 576. Sample 0 asks for no bytes.
    reader_->ReadTo(static_cast<std::size_t>(
        std::min<std::uint64_t>(sample * options_.baud / (10 * fps), bytes_.size())));
  } else {
    // At 80 columns a screenful is 2000 glyphs, so sample 0 aims at 2000 and sample 1 at 4000,
    // counted from the start of the file.
    const std::uint64_t target = (sample + 1) * kScreenRows * static_cast<std::uint64_t>(width_);
    // A byte writes a glyph at most, so reading as many bytes as glyphs are missing never goes
    // past the screenful; a sequence longer than that is read whole.
    while (!reader_->Done() && reader_->Glyphs() < target) {
      const std::size_t at = reader_->Position();
      reader_->ReadTo(at + std::min<std::uint64_t>(target - reader_->Glyphs(), kUnpacedStretch));
      // When few glyphs are missing, the stretch can be shorter than the sequence at this position
      // and the reader does not move; without the longer second try the loop would never end.
      if (reader_->Position() == at) reader_->ReadTo(at + kUnpacedStretch);
    }
  }
  ended_ = reader_->Done();
  if (ended_) end_us_ = time_us;
  View(time_us, ended_);
  // Only art that is complete in sample 0 gets the blink loop; art that played over several
  // samples ends on its lit picture.
  blink_pending_ = ended_ && sample == 0 && Blinking(work_);
  return true;
}

// Finds the smallest rectangle holding all differences. Whole rows are compared first, so single
// cells are looked at only in rows that differ.
CellRect Motion::Difference(const Canvas& a, const Canvas& b) const {
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * 2;
  int top = -1, bottom = -1, left = width_, right = -1;
  for (int y = 0; y < height_; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * row_bytes;
    const bool cells_same = std::memcmp(a.cells.data() + at, b.cells.data() + at, row_bytes) == 0;
    const bool rgb_same = !true_colour_ || std::memcmp(a.rgb.data() + at, b.rgb.data() + at,
                                                       row_bytes * sizeof(std::uint32_t)) == 0;
    if (cells_same && rgb_same) continue;
    if (top < 0) top = y;
    bottom = y;
    const auto differs = [&](int x) {
      const std::size_t i = at + static_cast<std::size_t>(x) * 2;
      return a.cells[i] != b.cells[i] || a.cells[i + 1] != b.cells[i + 1] ||
             (true_colour_ && (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1]));
    };
    // The scans stop at the bounds found so far, as cells inside them cannot widen the rectangle:
    // rows differing in columns 5 to 9 and 7 to 12 give left 5 and width 8.
    int x0 = 0;
    while (x0 < left && !differs(x0)) ++x0;
    left = std::min(left, x0);
    int x1 = width_ - 1;
    while (x1 > right && !differs(x1)) --x1;
    right = std::max(right, x1);
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

bool Motion::Next(Frame& frame) {
  switch (state_) {
    case State::kDone:
      return false;
    case State::kStart:
      // The first sample always exists after Rewind, so the result needs no check. previous_ still
      // holds the blanks.
      Sample();
      std::swap(shown_, work_);
      shown_rect_ = {0, 0, width_, height_};
      shown_start_ = 0;
      shown_played_ = plays_ ? reader_->Position() : 0;
      state_ = State::kShowing;
      break;
    case State::kShowing:
      if (!next_found_) {
        state_ = State::kDone;
        return false;
      }
      // The order matters: previous_ takes the picture shown so far, shown_ takes the one found
      // ahead, and the oldest canvas lands in work_ for Sample to overwrite.
      std::swap(previous_, shown_);
      std::swap(shown_, work_);
      shown_rect_ = next_rect_;
      shown_start_ = next_start_;
      shown_played_ = next_played_;
      ++index_;
      break;
  }
  // Looks ahead to the next sample that differs: it ends this frame.
  next_found_ = false;
  while (Sample()) {
    const CellRect rect = Difference(shown_, work_);
    if (rect.Empty()) continue;
    next_found_ = true;
    next_rect_ = rect;
    next_start_ = sample_us_;
    next_played_ = plays_ ? reader_->Position() : 0;
    break;
  }
  frame.picture = &shown_;
  frame.previous = &previous_;
  frame.changed = shown_rect_;
  frame.start_us = shown_start_;
  frame.played = shown_played_;
  frame.index = index_;
  // The last frame stays while the rest of the file plays (drawing nothing), and then the hold.
  frame.duration_us = next_found_ ? next_start_ - shown_start_
                      : blink_loop_
                          ? kBlinkPhaseUs
                          : std::max<std::int64_t>(end_us_ - shown_start_, 0) + options_.hold_us;
  return true;
}

}  // namespace formats
