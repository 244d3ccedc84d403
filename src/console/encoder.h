// The terminal encoder: turns cursor moves, attributes and glyphs into the shortest byte
// sequences an xterm-compatible terminal understands, keeping track of what the terminal's cursor
// and rendition are, so only what changes is sent. It touches no terminal: the bytes collect in
// a buffer that its user writes out.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/cell.h"
#include "support/colour_map.h"

namespace console {

// How colours are sent.
enum class ColourDepth {
  k16,   // SGR 30-37/90-97 and 40-47 (100-107 for iCE backgrounds): the terminal's own colours
  k256,  // the nearest of the 256-colour palette's fixed colours (16-255)
  kTrueColour,  // the exact colours, 24-bit
};

// A cell colour given as 0xRRGGBB beside the attribute, or this: the colour the attribute names.
inline constexpr std::uint32_t kPaletteColour = 0xFF000000u;

// The index of the colour of colours nearest to rgb (0xRRGGBB), by squared distance; the first
// of equals.
int NearestColour(std::uint32_t rgb, std::span<const std::uint32_t> colours);
// The fixed entry of the 256-colour palette (16-255) nearest to rgb.
int Nearest256(std::uint32_t rgb);

// Fields of an attribute as far as the terminal's rendition is concerned.
inline constexpr unsigned kFgField = 1, kBgField = 2, kBlinkField = 4;
inline constexpr unsigned kAllFields = kFgField | kBgField | kBlinkField;

class Encoder {
 public:
  // true_colour: the exact VGA colours as 24-bit SGR, else the 16 standard colours.
  explicit Encoder(bool true_colour = false)
      : depth_(true_colour ? ColourDepth::kTrueColour : ColourDepth::k16) {}

  void SetTrueColour(bool on) { SetDepth(on ? ColourDepth::kTrueColour : ColourDepth::k16); }
  bool TrueColour() const { return depth_ == ColourDepth::kTrueColour; }
  void SetDepth(ColourDepth depth);
  ColourDepth Depth() const { return depth_; }
  // The colours attribute colours 0-15 stand for in 256-colour and true-colour output; the VGA
  // palette unless a picture brings its own.
  void SetPalette(const std::array<std::uint32_t, 16>& palette);
  // iCE colours: attribute bit 7 is the bright half of the background (backgrounds 8-15) instead
  // of blink.
  void SetIce(bool on);
  bool Ice() const { return ice_; }

  // The bytes built so far.
  std::string& Out() { return out_; }
  const std::string& Out() const { return out_; }
  void Append(std::string_view bytes) { out_ += bytes; }

  // What the terminal is known to show. Column or row 0 and attribute -1 mean unknown; the 24-bit
  // colours shown beside the attribute are kept too.
  int Col() const { return col_; }
  int Row() const { return row_; }
  int Attr() const { return attr_; }
  void SetPosition(int col, int row) {
    col_ = col;
    row_ = row;
  }
  void Forget() {
    col_ = row_ = 0;
    attr_ = -1;
  }
  void ForgetRendition() { attr_ = -1; }
  // The cursor and rendition as known, to try two ways of drawing and keep the shorter.
  struct Known {
    int col, row, attr;
    std::uint32_t fg, bg;
  };
  Known Save() const { return {col_, row_, attr_, fg_, bg_}; }
  void Restore(const Known& k) {
    col_ = k.col;
    row_ = k.row;
    attr_ = k.attr;
    fg_ = k.fg;
    bg_ = k.bg;
  }

  // Puts the terminal's cursor at (col, row), 1-based, by the shortest sequence.
  void MoveTo(int col, int row);
  // Puts the cursor on row, in whatever column it stands.
  void MoveToRow(int row);
  // Makes the terminal's rendition show the given fields of attr; the others may stay different.
  // fg and bg: 24-bit colours that stand for the attribute's (kPaletteColour: none); in 256
  // colours the nearest is sent, in 16 colours the attribute's.
  void SetRendition(std::uint8_t attr, unsigned fields, std::uint32_t fg = kPaletteColour,
                    std::uint32_t bg = kPaletteColour);
  // Draws a cell at (col, row); last_column: the cell is in the right column of the area drawn,
  // after which the terminal's cursor column is not known.
  void Draw(int col, int row, const Cell& cell, bool last_column);

  // Which fields of an attribute the glyph of ch shows: a blank shows only its background.
  static unsigned VisibleFields(std::uint8_t ch);
  static bool IsBlankGlyph(std::uint8_t ch) { return ch == 0x20 || ch == 0x00 || ch == 0xFF; }
  // Whether two cells look the same on the terminal (blanks compare by their background only).
  bool SameLook(const Cell& a, const Cell& b) const;

  // ESC [ n final, with n left out when it is the sequence's default of 1.
  static void AppendCsi(std::string& out, int n, char final);
  static void AppendNumber(std::string& out, int n);

 private:
  // The attribute bits that make up each field in the current colour mode.
  unsigned BgMask() const { return ice_ ? 0xF0u : 0x70u; }
  int BgColour(std::uint8_t attr) const { return ice_ ? attr >> 4 : (attr >> 4) & 7; }
  bool Blinks(std::uint8_t attr) const { return !ice_ && (attr & 0x80); }
  void AppendColour(int colour, std::uint32_t rgb, int base);
  int Index256(std::uint32_t rgb);

  ColourDepth depth_;
  std::array<std::uint32_t, 16> palette_ = kVgaPalette;
  std::array<int, 16> index256_{};  // the palette's nearest 256 colours, in 256-colour depth
  // The last 24-bit colour sent in 256 colours and its nearest: runs of one colour search once.
  std::uint32_t last_rgb_ = kPaletteColour;
  int last_index256_ = 0;
  bool ice_ = false;
  int col_ = 0, row_ = 0;
  int attr_ = -1;
  std::uint32_t fg_ = kPaletteColour, bg_ = kPaletteColour;
  std::string out_;
};

}  // namespace console
