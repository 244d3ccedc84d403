// ANSI art read as the art scene's reference renderer (ansilove) reads it, at any width: LF
// starts the next line at column 0, a lone CR does nothing, TAB moves eight columns on, every
// other byte but ESC is a glyph, and 0x1A ends the art. A line wraps once its last column is
// written; cursor moves are bounded by the picture's top and left edges only; ESC[2J clears the
// picture. Colours: ESC[...m (bold, blink, reverse, 30-37, 40-47, 38;2 and 48;2) and
// PabloDraw's 24-bit ESC[0;R;G;Bt (background) and ESC[1;R;G;Bt (foreground), kept in
// Canvas::rgb beside the nearest palette colours. The picture is as tall as its last drawn row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "formats/canvas.h"

namespace formats {

struct ArtReadOptions {
  int width = 80;
  // The most cells the picture gets: rows past them are dropped (then the reader returns false).
  std::size_t max_cells = std::size_t{1} << 25;
  // Attribute bit 7 is a bright background: reverse video then takes it into the foreground, as
  // the reference does.
  bool ice = false;
  // As a terminal plays the file (quire-play, the animations): a form feed clears the picture
  // instead of being a glyph.
  bool form_feed_clears = false;
};

// Reads bytes into canvas (width columns, as many rows as drawn); false when rows were cut.
bool ReadAnsiArt(std::span<const std::uint8_t> bytes, const ArtReadOptions& options,
                 Canvas& canvas);

// The same reading a stretch at a time, for a player: between stretches the picture so far can be
// looked at. The bytes must outlive the reading.
class ArtReading {
 public:
  ArtReading(std::span<const std::uint8_t> bytes, const ArtReadOptions& options);
  ~ArtReading();
  ArtReading(const ArtReading&) = delete;
  ArtReading& operator=(const ArtReading&) = delete;

  // Reads on up to byte until: a sequence that ends past it waits for the next stretch, as it
  // would on a line that has not sent its last byte yet.
  void ReadTo(std::size_t until);
  // The bytes read so far; Done once every byte is (or 0x1A ended the art).
  std::size_t Position() const;
  bool Done() const;
  // The picture so far: Rows() rows of Width() cells, two bytes each (character, attribute), and
  // beside them two 24-bit colours a cell (Canvas::rgb), or none.
  int Width() const;
  std::size_t Rows() const;
  std::span<const std::uint8_t> Cells() const;
  std::span<const std::uint32_t> Rgb() const;
  // The most rows the picture has had (a clear makes it shorter), and whether any cell has had a
  // 24-bit colour.
  std::size_t MostRows() const;
  bool EverRgb() const;
  // Glyphs written so far, and whether rows past max_cells were cut.
  std::uint64_t Glyphs() const;
  bool Cut() const;

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace formats
