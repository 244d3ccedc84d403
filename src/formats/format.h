// The loaders' table: one row per kind of art file, saying how a file is known (its extensions,
// its header, its SAUCE record, a hint in its bytes) and which loader reads it. A new format is
// one file with its row and one entry in the table in load.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/canvas.h"
#include "formats/load.h"
#include "formats/sauce.h"

namespace formats {

// What a loader is given.
struct LoadInput {
  std::span<const std::uint8_t> bytes;  // the art, without the SAUCE record and comments
  const std::optional<SauceRecord>& sauce;
  int width = 0;  // columns asked for, else SAUCE's (at most 65535); 0 when neither says
  std::size_t max_cells = 1;  // at least 1
  bool ice = false;           // asked for, else SAUCE's: the art reader's reverse video needs it
};

struct Format {
  ArtKind kind;
  std::string_view name;                         // for an info panel
  std::span<const std::string_view> extensions;  // lower case, without the dot
  // Bytes that say the format whatever the name (a header's magic); null: it has none.
  bool (*magic)(std::span<const std::uint8_t> bytes);
  // Whether SAUCE's data and file types say the format; null: they never do.
  bool (*sauce)(const SauceRecord& record);
  // Bytes that hint at the format when name, header and SAUCE say nothing; null: none.
  bool (*hint)(std::span<const std::uint8_t> bytes);
  // Fills out.canvas (and the notes), or sets out.error when nothing can be drawn.
  void (*load)(const LoadInput& in, Loaded& out);
};

// The rows, one in each format's file.
extern const Format kAnsiFormat;
extern const Format kTextFormat;
extern const Format kBinFormat;
extern const Format kXBinFormat;
extern const Format kPcBoardFormat;
extern const Format kAdfFormat;
extern const Format kIdfFormat;
extern const Format kTndFormat;

// Helpers the loaders share.
bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0);
// Adds to Canvas::note, after what is there.
void AddNote(Canvas& canvas, std::string_view note);
// A VGA DAC level (0-63) as 0-255, and three of them (red, green, blue) as 0xRRGGBB.
std::uint32_t DacLevel(std::uint8_t level);
std::uint32_t DacColour(std::span<const std::uint8_t, 3> rgb);
// Sixteen DAC colours, as XBin and iCE Draw store their palettes.
std::array<std::uint32_t, 16> DacPalette(std::span<const std::uint8_t, 48> bytes);
// A font of glyph_count glyphs of height rows, a byte a row, from the front of bytes (which holds
// them all).
std::shared_ptr<const Font> ReadFont(std::span<const std::uint8_t> bytes, int height,
                                     int glyph_count, std::string name);
// Character and attribute bytes, width columns a row, into canvas: a last row the data ends
// inside is kept, padded with blanks; rows past max_cells are cut, and the note says so.
void ReadCells(std::span<const std::uint8_t> data, int width, std::size_t max_cells,
               Canvas& canvas);
// The palette entry among the first count nearest to 0xRRGGBB.
int NearestColour(std::uint32_t rgb, const std::array<std::uint32_t, 16>& palette, int count = 16);
// ANSI as the art reading gives it, at width columns (PCBoard codes become ANSI first).
void LoadAnsiBytes(std::span<const std::uint8_t> bytes, int width, std::size_t max_cells, bool ice,
                   Loaded& out);

}  // namespace formats
