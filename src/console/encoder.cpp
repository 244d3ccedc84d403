/*
 * Appends escape sequences and glyph bytes to out_, leaving out what the terminal already shows.
 * Draw runs the path for one cell: MoveTo, then SetRendition, then the glyph. They all rely on
 * col_, row_ and attr_ matching the terminal once it has received out_; an unknown value (0 or -1)
 * rules out relative moves or forces a whole rendition.
 */
#include "console/encoder.h"

#include <charconv>

#include "console/cp437.h"
#include "support/colour_map.h"

namespace console {

void Encoder::AppendNumber(std::string& out, int n) {
  // Room for a sign and ten digits, so a 32-bit int cannot make to_chars fail.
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

void Encoder::SetTrueColor(bool on) {
  // The same attribute is now sent as different codes, so the next rendition must be sent whole.
  if (on != true_color_) attr_ = -1;
  true_color_ = on;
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
  // A space in 0x07 and a 0x00 in 0x0F look alike: they differ only in foreground. Without iCE
  // colours, blink is ignored here too.
  if (IsBlankGlyph(a.ch) && IsBlankGlyph(b.ch)) return ((a.attr ^ b.attr) & BgMask()) == 0;
  return a == b;
}

void Encoder::MoveTo(int c, int r) {
  if (row_ == r && col_ == c) return;
  // The absolute move works from anywhere and is the one to beat; on equal length the earlier
  // candidate stays.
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
    // Needs only the row, so it also serves after a last-column draw, when col_ is 0.
    consider(c, 'G');
  } else if (row_ != 0) {
    // These two land in column 1 by themselves, so col_ may be unknown.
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
  std::string best, alt;
  AppendCsi(best, r, 'd');
  if (row_ != 0) {
    AppendCsi(alt, r > row_ ? r - row_ : row_ - r, r > row_ ? 'B' : 'A');
    if (alt.size() < best.size()) best = alt;
  }
  out_ += best;
  row_ = r;
}

// base is 30 for the foreground and 40 for the background: 38;2 / 48;2 start a true colour, and
// the bright colours sit 60 above.
void Encoder::AppendColour(int colour, int base) {
  if (true_color_) {
    const std::uint32_t rgb = kVgaPalette[static_cast<std::size_t>(colour)];
    AppendNumber(out_, base + 8);
    out_ += ";2;";
    AppendNumber(out_, static_cast<int>(rgb >> 16));
    out_ += ';';
    AppendNumber(out_, static_cast<int>((rgb >> 8) & 0xFF));
    out_ += ';';
    AppendNumber(out_, static_cast<int>(rgb & 0xFF));
  } else {
    // The colour order table is its own inverse: here it turns display order into ANSI order.
    AppendNumber(out_, (colour & 8 ? base + 60 : base) + ColourMap[colour & 7]);
  }
}

void Encoder::SetRendition(std::uint8_t a, unsigned fields) {
  if (attr_ < 0) {
    // The leading 0 also switches off a blink that may be left over, so only blink on needs a
    // code.
    out_ += "\x1b[0;";
    AppendColour(a & 0x0F, 30);
    out_ += ';';
    AppendColour(BgColour(a), 40);
    if (Blinks(a)) out_ += ";5";
    out_ += 'm';
    attr_ = a;
    return;
  }
  const unsigned diff = static_cast<unsigned>(attr_ ^ a);
  const unsigned differ = (diff & 0x0F ? kFgField : 0) | (diff & BgMask() ? kBgField : 0) |
                          (!ice_ && (diff & 0x80) ? kBlinkField : 0);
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
    AppendColour(a & 0x0F, 30);
  }
  if (send & kBgField) {
    sep();
    AppendColour(BgColour(a), 40);
  }
  if (send & kBlinkField) {
    sep();
    out_ += (a & 0x80) ? "5" : "25";
  }
  out_ += 'm';
  unsigned keep = 0;
  if (send & kFgField) keep |= 0x0F;
  if (send & kBgField) keep |= BgMask();
  if (send & kBlinkField) keep |= 0x80;
  // Only the fields sent are taken over. With attr_ 0x07, a blank in 0x1E sends just the
  // background and leaves 0x17, so the stale foreground is still noticed when a visible glyph
  // comes.
  attr_ = static_cast<int>((static_cast<unsigned>(attr_) & ~keep & 0xFF) | (a & keep));
}

void Encoder::Draw(int c, int r, const Cell& cell, bool last_column) {
  MoveTo(c, r);
  SetRendition(cell.attr, VisibleFields(cell.ch));
  out_ += Cp437Utf8(cell.ch);
  col_ = last_column ? 0 : c + 1;
}

}  // namespace console
