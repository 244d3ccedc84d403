#include "formats/utf8_writer.h"

#include "formats/character_set.h"

namespace formats {
namespace {

static_assert(Canvas::kPaletteColour == console::kPaletteColour);

int BgColour(const Canvas& canvas, std::uint8_t attr) {
  return canvas.ice ? attr >> 4 : (attr >> 4) & 7;
}

// What a cell's background shows as: none (no colours), the attribute's, or its own 24-bit one
// where the depth can show it.
enum class Backgrounds { kNone, kAttribute, kOwn };

// Whether a cell's background is black as shown: palette colour 0, or a 24-bit black.
bool OnBlack(const Canvas& canvas, int x, int y, Backgrounds shown) {
  const std::uint32_t bg =
      shown == Backgrounds::kOwn ? canvas.Background(x, y) : Canvas::kPaletteColour;
  return bg == Canvas::kPaletteColour ? BgColour(canvas, canvas.Attr(x, y)) == 0
                                      : (bg & 0xFFFFFF) == 0;
}

// The rows up to the last that shows anything: a glyph, or (with colours) a background other
// than black. The blank rows below it would only be empty lines.
int ShownRows(const Canvas& canvas, const CharacterSet& set, Backgrounds shown) {
  for (int y = canvas.height; y > 0; --y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (!set.Blank(canvas.Char(x, y - 1)) ||
          (shown != Backgrounds::kNone && !OnBlack(canvas, x, y - 1, shown)))
        return y;
    }
  }
  return 0;
}

}  // namespace

std::string Utf8Text(const Canvas& canvas, ColourDepth depth) {
  console::Encoder encoder;
  encoder.SetDepth(depth);
  encoder.SetPalette(canvas.palette ? *canvas.palette : kVgaPalette);
  encoder.SetIce(canvas.ice);
  encoder.Out().reserve(static_cast<std::size_t>(canvas.width) *
                        static_cast<std::size_t>(canvas.height) * 4);
  const Backgrounds shown = depth == ColourDepth::k16 ? Backgrounds::kAttribute : Backgrounds::kOwn;
  const CharacterSet& set = CharacterSetOf(canvas);
  const int rows = ShownRows(canvas, set, shown);
  for (int y = 0; y < rows; ++y) {
    int end = canvas.width;
    while (end > 0 && set.Blank(canvas.Char(end - 1, y)) && OnBlack(canvas, end - 1, y, shown))
      --end;
    // Each line starts from the terminal's default rendition.
    encoder.ForgetRendition();
    for (int x = 0; x < end; ++x) {
      const std::uint8_t ch = canvas.Char(x, y);
      // A blank shows only its background; every other glyph its whole attribute.
      encoder.SetRendition(canvas.Attr(x, y),
                           set.Blank(ch) ? console::kBgField : console::kAllFields,
                           canvas.Foreground(x, y), canvas.Background(x, y));
      encoder.Append(set.Utf8(ch));
    }
    encoder.Append("\x1b[0m\n");
  }
  return std::move(encoder.Out());
}

std::string PlainText(const Canvas& canvas) {
  std::string out;
  const CharacterSet& set = CharacterSetOf(canvas);
  const int rows = ShownRows(canvas, set, Backgrounds::kNone);
  for (int y = 0; y < rows; ++y) {
    int end = canvas.width;
    while (end > 0 && set.Blank(canvas.Char(end - 1, y))) --end;
    for (int x = 0; x < end; ++x) out += set.Utf8(canvas.Char(x, y));
    out += '\n';
  }
  return out;
}

}  // namespace formats
