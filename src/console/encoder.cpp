/*
 * Each call compares what is asked with the recorded cursor (col_, row_) and rendition (attr_,
 * fg_, bg_), appends the bytes for the difference to out_ and updates the record. Draw ties the
 * steps together: MoveTo, SetRendition, then the glyph. The record follows only what these methods
 * send; Append leaves it alone, so raw bytes that move the cursor or change colours need a
 * SetPosition, Forget or ForgetRendition to go with them. A change of depth, palette or iCE mode
 * marks the rendition unknown, which makes the next SetRendition send it whole.
 */
#include "console/encoder.h"

#include <charconv>

#include "console/cp437.h"
#include "support/colour_map.h"

namespace console {
namespace {

// The 256-colour palette's fixed entries 16-255: the 6x6x6 cube, then 24 greys.
constexpr std::array<std::uint32_t, 240> kFixed256 = [] {
  std::array<std::uint32_t, 240> colours{};
  constexpr std::uint32_t kLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  // Red is the slowest digit in base 6: n = 180 gives 5, 0, 0, so 0xFF0000, which is palette entry
  // 196.
  for (std::size_t n = 0; n < 216; ++n)
    colours[n] = kLevels[n / 36] << 16 | kLevels[n / 6 % 6] << 8 | kLevels[n % 6];
  for (std::uint32_t g = 0; g < 24; ++g) {
    const std::uint32_t level = 8 + 10 * g;
    colours[216 + g] = level << 16 | level << 8 | level;
  }
  return colours;
}();

}  // namespace

// An empty span gives 0. A negative best_distance means nothing has been compared yet, and the
// strict comparison below keeps the first of equals.
int NearestColour(std::uint32_t rgb, std::span<const std::uint32_t> colours) {
  int best = 0;
  long best_distance = -1;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t p = colours[i];
    const long dr = static_cast<long>((rgb >> 16) & 0xFF) - static_cast<long>((p >> 16) & 0xFF);
    const long dg = static_cast<long>((rgb >> 8) & 0xFF) - static_cast<long>((p >> 8) & 0xFF);
    const long db = static_cast<long>(rgb & 0xFF) - static_cast<long>(p & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || d < best_distance) {
      best = static_cast<int>(i);
      best_distance = d;
    }
  }
  return best;
}

int Nearest256(std::uint32_t rgb) {
  return 16 + NearestColour(rgb, kFixed256);
}

void Encoder::AppendNumber(std::string& out, int n) {
  // Room for the longest 32-bit int, a sign and ten digits, so the conversion cannot fail and ec
  // is ignored.
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  (void)ec;
  out.append(buf, end);
}

void Encoder::AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

void Encoder::SetDepth(ColourDepth depth) {
  if (depth == depth_) return;
  // Colours sent at the old depth may not look like the same attribute at the new one.
  attr_ = -1;
  depth_ = depth;
  // Must follow the assignment of depth_: SetPalette fills index256_ only when the depth is
  // already k256.
  SetPalette(palette_);
}

void Encoder::SetPalette(const std::array<std::uint32_t, 16>& palette) {
  if (palette != palette_) attr_ = -1;
  palette_ = palette;
  // A search of 240 entries each, so only where it is used.
  if (depth_ == ColourDepth::k256)
    for (std::size_t i = 0; i < 16; ++i) index256_[i] = Nearest256(palette_[i]);
}

int Encoder::Index256(std::uint32_t rgb) {
  // last_rgb_ starts as kPaletteColour, so that marker must not be passed in; AppendColour sorts
  // it out first.
  if (rgb != last_rgb_) {
    last_rgb_ = rgb;
    last_index256_ = Nearest256(rgb);
  }
  return last_index256_;
}

void Encoder::SetIce(bool on) {
  // What bit 7 means on the terminal changes: the next rendition is sent whole.
  if (on != ice_) attr_ = -1;
  ice_ = on;
}

unsigned Encoder::VisibleFields(std::uint8_t ch) {
  // Every other glyph, the full block included, gets its whole attribute: many fonts leave a
  // seam around a block, where a stale background would show.
  return IsBlankGlyph(ch) ? kBgField : kAllFields;
}

bool Encoder::SameLook(const Cell& a, const Cell& b) const {
  // Attributes 0x17 and 0x1F look the same on blanks, as only the foreground differs. Bit 7 counts
  // here only in iCE mode, through BgMask.
  if (IsBlankGlyph(a.ch) && IsBlankGlyph(b.ch)) return ((a.attr ^ b.attr) & BgMask()) == 0;
  return a == b;
}

void Encoder::MoveTo(int c, int r) {
  if (row_ == r && col_ == c) return;
  // The absolute move is the fallback, as it needs no known position. A relative one replaces it
  // only when strictly shorter: from column 10 to 12 on row 5, ESC[2C (4 bytes) beats ESC[5;12H
  // (7).
  std::string best = "\x1b[";
  if (r != 1 || c != 1) {
    if (r != 1) AppendNumber(best, r);
    if (c != 1) {
      best += ';';
      AppendNumber(best, c);
    }
  }
  best += 'H';
  std::string alt;
  auto consider = [&](int n, char final) {
    alt.clear();
    AppendCsi(alt, n, final);
    if (alt.size() < best.size()) best = alt;
  };
  if (row_ == r) {
    if (col_ != 0 && c > col_) consider(c - col_, 'C');
    if (col_ != 0 && c < col_) consider(col_ - c, 'D');
    // Needs only the row to be known, so it serves after a draw in the last column has left col_
    // at 0.
    consider(c, 'G');
  } else if (row_ != 0) {
    // E and F land in column 1 from any column, so col_ may be unknown; B and A keep the column,
    // so it must already be c.
    if (c == 1 && r > row_) consider(r - row_, 'E');
    if (c == 1 && r < row_) consider(row_ - r, 'F');
    if (col_ == c && r > row_) consider(r - row_, 'B');
    if (col_ == c && r < row_) consider(row_ - r, 'A');
  }
  out_ += best;
  col_ = c;
  row_ = r;
}

void Encoder::MoveToRow(int r) {
  if (row_ == r) return;
  if (col_ != 0) return MoveTo(col_, r);
  // With the column unknown, only sequences that leave it alone will do, and col_ stays 0.
  std::string best, alt;
  AppendCsi(best, r, 'd');
  if (row_ != 0) {
    AppendCsi(alt, r > row_ ? r - row_ : row_ - r, r > row_ ? 'B' : 'A');
    if (alt.size() < best.size()) best = alt;
  }
  out_ += best;
  row_ = r;
}

// base is 30 for the foreground and 40 for the background: 38;5 / 48;5 start one of 256 colours,
// 38;2 / 48;2 a true colour, and the bright colours sit 60 above.
void Encoder::AppendColour(int colour, std::uint32_t rgb, int base) {
  const auto i = static_cast<std::size_t>(colour);
  switch (depth_) {
    case ColourDepth::k16:
      // The colour order table is its own inverse: here it turns display order into ANSI order.
      AppendNumber(out_, (colour & 8 ? base + 60 : base) + ColourMap[colour & 7]);
      return;
    case ColourDepth::k256:
      AppendNumber(out_, base + 8);
      out_ += ";5;";
      AppendNumber(out_, rgb == kPaletteColour ? index256_[i] : Index256(rgb));
      return;
    case ColourDepth::kTrueColour:
      // The marker's low 24 bits are zero, so without this swap it would be sent as black.
      if (rgb == kPaletteColour) rgb = palette_[i];
      AppendNumber(out_, base + 8);
      out_ += ";2;";
      AppendNumber(out_, static_cast<int>((rgb >> 16) & 0xFF));
      out_ += ';';
      AppendNumber(out_, static_cast<int>((rgb >> 8) & 0xFF));
      out_ += ';';
      AppendNumber(out_, static_cast<int>(rgb & 0xFF));
      return;
  }
}

void Encoder::SetRendition(std::uint8_t a, unsigned fields, std::uint32_t fg, std::uint32_t bg) {
  // The terminal's 16 colours can only show the attribute's.
  if (depth_ == ColourDepth::k16) fg = bg = kPaletteColour;
  // With the rendition unknown, fields is ignored: the leading 0 resets everything, blink
  // included, and both colours follow, so the whole record is true afterwards.
  if (attr_ < 0) {
    out_ += "\x1b[0;";
    AppendColour(a & 0x0F, fg, 30);
    out_ += ';';
    AppendColour(BgColour(a), bg, 40);
    if (Blinks(a)) out_ += ";5";
    out_ += 'm';
    attr_ = a;
    fg_ = fg;
    bg_ = bg;
    return;
  }
  const unsigned diff = static_cast<unsigned>(attr_ ^ a);
  // A 24-bit colour differs by its value alone; the attribute's colour by its bits.
  const bool fg_differs = fg != fg_ || (fg == kPaletteColour && (diff & 0x0F));
  const bool bg_differs = bg != bg_ || (bg == kPaletteColour && (diff & BgMask()));
  const unsigned differ = (fg_differs ? kFgField : 0) | (bg_differs ? kBgField : 0) |
                          (!ice_ && (diff & 0x80) ? kBlinkField : 0);
  // A field that differs but was not asked for is not sent and keeps its old value in the record,
  // so a later call that needs it still sees the difference.
  const unsigned send = differ & fields;
  if (send == 0) return;
  out_ += "\x1b[";
  bool first = true;
  auto sep = [&] {
    if (!first) out_ += ';';
    first = false;
  };
  if (send & kFgField) {
    sep();
    AppendColour(a & 0x0F, fg, 30);
    fg_ = fg;
  }
  if (send & kBgField) {
    sep();
    AppendColour(BgColour(a), bg, 40);
    bg_ = bg;
  }
  if (send & kBlinkField) {
    sep();
    out_ += (a & 0x80) ? "5" : "25";
  }
  out_ += 'm';
  // Only the bits of fields sent are taken over. With attr_ 0x07, a 0x1E and only kBgField asked
  // for, keep is 0x70 and attr_ becomes 0x17; a glyph in 0x1E then sends just the foreground.
  unsigned keep = 0;
  if (send & kFgField) keep |= 0x0F;
  if (send & kBgField) keep |= BgMask();
  if (send & kBlinkField) keep |= 0x80;
  attr_ = static_cast<int>((static_cast<unsigned>(attr_) & ~keep & 0xFF) | (a & keep));
}

void Encoder::Draw(int c, int r, const Cell& cell, bool last_column) {
  MoveTo(c, r);
  SetRendition(cell.attr, VisibleFields(cell.ch));
  out_ += Cp437Utf8(cell.ch);
  // Only the column becomes unknown; row_ stays, so the next move on this row can still use the
  // short column form.
  col_ = last_column ? 0 : c + 1;
}

}  // namespace console
