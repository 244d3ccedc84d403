// Play: a file played as the animations play it (formats/motion.h: the art reading as a terminal
// plays it), at the pace of a chosen line speed, so what is seen here is what quire-convert's
// animations show. The view draws the reading's cells, its last rows when the picture is taller
// than the view: the framework stays the terminal's one writer. Runs modally until Esc or q.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "browse/screen_group.h"
#include "console/cell.h"
#include "formats/art_reader.h"
#include "player/pacer.h"

namespace browse {

// The line speeds offered, slowest first; 0 is "unpaced" (as fast as the terminal takes it).
inline constexpr std::uint32_t kBaudRates[] = {300,   1200,  2400,  9600,   14400,
                                               19200, 38400, 57600, 115200, 0};

// The part of a file that plays: up to (not including) the first 0x1A byte, as quire-play reads it.
std::span<const std::uint8_t> PlayedBytes(std::span<const std::uint8_t> file);

// The player without a terminal: bytes in, the picture so far out, at a pace.
class Playback {
 public:
  using Clock = std::function<std::chrono::nanoseconds()>;
  // Bytes played at most per step when unpaced, so keys are still read between steps.
  static constexpr std::size_t kUnpacedStep = 16384;
  // Bytes played at most per step on the way to the end (about 15 ms of the interpreter's work).
  static constexpr std::size_t kSkipStep = 65536;
  // A pass later than this after the last byte was due is a stall (a stop, a busy machine): the
  // schedule starts again then, without a burst.
  static constexpr std::chrono::nanoseconds kStall = std::chrono::milliseconds(250);

  // The most cells the picture keeps: a piece that draws more rows shows its first ones.
  static constexpr std::size_t kMostCells = std::size_t{1} << 22;

  // width: the art's columns; ice: attribute bit 7 is a bright background (reverse video
  // depends on it).
  Playback(std::vector<std::uint8_t> bytes, int width, bool ice, std::uint32_t baud, Clock clock);

  // Plays every byte that is due by now; answers whether any was played.
  bool Step();
  // Plays what is left without pacing: a step now and the rest in steps of kSkipStep, so a
  // long file never holds the keys up.
  void SkipToEnd();
  bool Skipping() const { return skipping_ && !Done(); }
  // Whether the next step has bytes to play at once (skipping, or unpaced), rather than at the
  // pace's next due time.
  bool Hurrying() const { return !Done() && (skipping_ || (!paused_ && !pacer_)); }
  void SetBaud(std::uint32_t baud);
  std::uint32_t Baud() const { return baud_; }
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  bool Done() const { return next_ >= bytes_.size(); }
  std::size_t Played() const { return next_; }
  std::size_t Total() const { return bytes_.size(); }
  // The picture so far: Width() columns, Rows() rows; a cell past them is a blank.
  int Width() const { return reading_->Width(); }
  int Rows() const { return static_cast<int>(reading_->Rows()); }
  console::Cell CellAt(int x, int y) const;

 private:
  // Plays up to byte end.
  void PlayTo(std::size_t end);

  std::vector<std::uint8_t> bytes_;
  Clock clock_;
  std::unique_ptr<formats::ArtReading> reading_;
  std::uint32_t baud_;
  std::optional<player::Pacer> pacer_;
  // The booked byte's due time, when the pacer has booked one that is not yet played.
  std::optional<std::chrono::nanoseconds> due_;
  // When the last byte was due: the pacer is asked from there, so the bytes of one idle pass
  // (tens of milliseconds apart) keep the schedule instead of looking like a stall.
  std::optional<std::chrono::nanoseconds> last_due_;
  bool paused_ = false;
  bool skipping_ = false;
  std::size_t next_ = 0;
};

class PlayView : public ScreenGroup {
 public:
  // columns: the art's width, as the picture loaded (SAUCE's), so play reads as the animations do.
  PlayView(const TRect& bounds, std::vector<std::uint8_t> bytes, std::string title,
           std::uint32_t baud, bool ice, Playback::Clock clock, std::function<void(bool)> set_ice,
           int columns = 80);

  // Plays what is due and draws it; the application calls it on every idle pass.
  void Tick();
  bool ModeKey(std::uint16_t key_code) override;
  const Playback& Play() const { return play_; }

 private:
  class ScreenView;
  class Footer;

  Playback play_;
  std::string title_;
  ScreenView* screen_;
  Footer* footer_;
};

}  // namespace browse
