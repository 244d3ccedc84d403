/*
 * Turns a canvas into UTF-8 text, either with SGR colours or as glyphs alone. Both forms first ask
 * ShownRows where the picture ends, then trim each row's trailing blanks. For the coloured form,
 * SgrWriter works out its colour tables once and then walks the cells, tracking the attribute the
 * terminal has in force so that SetRendition sends just the changes. That tracking starts afresh
 * with each row, to match the reset that ends the row before.
 */
#include "formats/utf8_writer.h"

#include <array>
#include <charconv>

#include "console/cp437.h"
#include "support/colour_map.h"

namespace formats {
namespace {

bool IsBlank(std::uint8_t ch) {
  return ch == 0x20 || ch == 0x00 || ch == 0xFF;
}

// Takes 16 to 255. Below 232 lies a 6x6x6 cube: 196 gives n = 180, so levels 5, 0, 0 and 0xFF0000.
// From 232 on come greys in steps of 10, from 8 up to 238.
std::uint32_t PaletteEntry256(int i) {
  if (i < 232) {
    static constexpr int kLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    const int n = i - 16;
    return static_cast<std::uint32_t>(kLevels[n / 36] << 16 | kLevels[n / 6 % 6] << 8 |
                                      kLevels[n % 6]);
  }
  const int level = 8 + 10 * (i - 232);
  return static_cast<std::uint32_t>(level << 16 | level << 8 | level);
}

void AppendNumber(std::string& out, unsigned n) {
  // A 32-bit unsigned number has at most ten digits, so to_chars has room enough and its error
  // code needs no check.
  char buf[12];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  (void)ec;
  out.append(buf, end);
}

class SgrWriter {
 public:
  SgrWriter(const Canvas& canvas, ColourDepth depth) : canvas_(canvas), depth_(depth) {
    const auto& palette = canvas.palette ? *canvas.palette : kVgaPalette;
    for (int i = 0; i < 16; ++i) {
      rgb_[i] = palette[i];
      // A search of 240 entries, so only when asked for.
      if (depth == ColourDepth::k256) index256_[i] = Nearest256(palette[i]);
    }
  }

  void Row(int y, std::string& out) {
    int end = canvas_.width;
    // A blank on a coloured background is visible, so it stops the trimming.
    while (end > 0 && IsBlank(canvas_.Char(end - 1, y)) && BgColour(canvas_.Attr(end - 1, y)) == 0)
      --end;
    int shown = -1;  // the rendition in force; -1: the terminal's default after SGR 0
    for (int x = 0; x < end; ++x) {
      const std::uint8_t ch = canvas_.Char(x, y), attr = canvas_.Attr(x, y);
      SetRendition(shown, attr, IsBlank(ch), out);
      out += console::Cp437Utf8(ch);
    }
    out += "\x1b[0m\n";
  }

 private:
  int BgColour(std::uint8_t attr) const { return canvas_.ice ? attr >> 4 : (attr >> 4) & 7; }
  bool Blinks(std::uint8_t attr) const { return !canvas_.ice && (attr & 0x80); }

  // Sends what differs between shown and attr, then records in shown just the fields sent. A blank
  // has no visible foreground or blink, so those wait for the next glyph. From 0x07, a blank of
  // 0x1E sends its background alone and leaves shown at 0x17; a glyph of 0x1E after it then sends
  // only the foreground.
  void SetRendition(int& shown, std::uint8_t attr, bool blank, std::string& out) {
    const bool whole = shown < 0;
    const auto old = static_cast<std::uint8_t>(whole ? 0 : shown);
    const bool fg = whole || (!blank && (old & 0x0F) != (attr & 0x0F));
    const bool bg = whole || BgColour(old) != BgColour(attr);
    // The 0 that opens a whole rendition has already turned blink off, so there it is sent only
    // when wanted.
    const bool blink = whole ? Blinks(attr) : !blank && Blinks(old) != Blinks(attr);
    if (!fg && !bg && !blink) return;
    out += whole ? "\x1b[0;" : "\x1b[";
    bool first = true;
    auto sep = [&] {
      if (!first) out += ';';
      first = false;
    };
    if (fg) {
      sep();
      Colour(attr & 0x0F, 30, out);
    }
    if (bg) {
      sep();
      Colour(BgColour(attr), 40, out);
    }
    if (blink) {
      sep();
      out += Blinks(attr) ? "5" : "25";
    }
    out += 'm';
    unsigned keep = 0;
    if (fg) keep |= 0x0F;
    if (bg) keep |= canvas_.ice ? 0xF0 : 0x70;
    if (blink) keep |= 0x80;
    // The reset put each field in a known state, so shown takes all of attr, even if no blink code
    // was sent.
    if (whole) keep = 0xFF;
    shown = static_cast<int>((old & ~keep & 0xFFu) | (attr & keep));
  }

  // base 30: foreground, 40: background.
  void Colour(int colour, unsigned base, std::string& out) const {
    switch (depth_) {
      case ColourDepth::k16:
        // The colour order table is its own inverse: display order to ANSI order.
        AppendNumber(out, base + (colour >= 8 ? 60 : 0) + ColourMap[colour & 7]);
        return;
      case ColourDepth::k256:
        AppendNumber(out, base + 8);
        out += ";5;";
        AppendNumber(out, static_cast<unsigned>(index256_[colour]));
        return;
      case ColourDepth::kTrueColour:
        // As a foreground, 0xAA5500 becomes 38;2;170;85;0.
        AppendNumber(out, base + 8);
        out += ";2;";
        AppendNumber(out, rgb_[colour] >> 16);
        out += ';';
        AppendNumber(out, (rgb_[colour] >> 8) & 0xFF);
        out += ';';
        AppendNumber(out, rgb_[colour] & 0xFF);
        return;
    }
  }

  // Held by reference, so the canvas must outlive the writer.
  const Canvas& canvas_;
  ColourDepth depth_;
  std::array<std::uint32_t, 16> rgb_{};
  std::array<int, 16> index256_{};
};

// The rows up to the last that shows anything: a glyph, or (with colours) a background other
// than black. The blank rows below it would only be empty lines.
int ShownRows(const Canvas& canvas, bool colours) {
  for (int y = canvas.height; y > 0; --y) {
    for (int x = 0; x < canvas.width; ++x) {
      const std::uint8_t attr = canvas.Attr(x, y - 1);
      const int bg = canvas.ice ? attr >> 4 : (attr >> 4) & 7;
      if (!IsBlank(canvas.Char(x, y - 1)) || (colours && bg != 0)) return y;
    }
  }
  return 0;
}

}  // namespace

// Tries all 240 entries; on a tie the lower index stays, as only a smaller distance replaces it.
// 0x808080 matches grey 244 exactly, while the closest cube entry, 102 (0x878787), is 147 away.
int Nearest256(std::uint32_t rgb) {
  int best = 16;
  long best_distance = -1;
  for (int i = 16; i < 256; ++i) {
    const std::uint32_t p = PaletteEntry256(i);
    const long dr = static_cast<long>(rgb >> 16) - static_cast<long>(p >> 16);
    const long dg = static_cast<long>((rgb >> 8) & 0xFF) - static_cast<long>((p >> 8) & 0xFF);
    const long db = static_cast<long>(rgb & 0xFF) - static_cast<long>(p & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

std::string Utf8Text(const Canvas& canvas, ColourDepth depth) {
  std::string out;
  // A starting guess of four bytes a cell; the string still grows if the colour sequences need
  // more.
  out.reserve(static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height) * 4);
  SgrWriter writer(canvas, depth);
  const int rows = ShownRows(canvas, true);
  for (int y = 0; y < rows; ++y) writer.Row(y, out);
  return out;
}

// Backgrounds do not count here: a blank on a coloured background is trimmed like any other, and a
// blank row above the last glyph becomes an empty line.
std::string PlainText(const Canvas& canvas) {
  std::string out;
  const int rows = ShownRows(canvas, false);
  for (int y = 0; y < rows; ++y) {
    int end = canvas.width;
    while (end > 0 && IsBlank(canvas.Char(end - 1, y))) --end;
    for (int x = 0; x < end; ++x) out += console::Cp437Utf8(canvas.Char(x, y));
    out += '\n';
  }
  return out;
}

}  // namespace formats
