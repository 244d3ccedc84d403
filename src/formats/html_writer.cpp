#include "formats/html_writer.h"

#include "formats/character_set.h"

namespace formats {
namespace {

// Text in a character set (a SAUCE field in code page 437, a row of glyphs in the picture's) as
// escaped UTF-8.
void AppendEscaped(std::string& out, std::string_view text, const CharacterSet& set) {
  for (const char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    switch (b) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += set.Utf8(b);
    }
  }
}

// A PNG's width and height from its IHDR chunk; 0 x 0 when the bytes are not a PNG.
struct Size {
  int width = 0, height = 0;
};
Size PngSize(std::span<const std::uint8_t> png) {
  static constexpr std::uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (png.size() < 24) return {};
  for (std::size_t i = 0; i < sizeof kStart; ++i)
    if (png[i] != kStart[i]) return {};
  auto be32 = [&](std::size_t at) {
    const std::uint32_t v = std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
                            std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    return v > 0x7FFFFFFF ? 0 : static_cast<int>(v);
  };
  return {be32(16), be32(20)};
}

}  // namespace

std::string HtmlPage(const Canvas& canvas, const SauceRecord* sauce,
                     std::span<const std::uint8_t> png) {
  const CharacterSet& cp437 = Cp437Set();
  const CharacterSet& glyphs = CharacterSetOf(canvas);
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  if (sauce != nullptr && !sauce->title.empty()) {
    AppendEscaped(out, sauce->title, cp437);
    if (!sauce->author.empty()) {
      out += " by ";
      AppendEscaped(out, sauce->author, cp437);
    }
  } else {
    out += "ANSI art";
  }
  out += "</title>\n";
  if (sauce != nullptr && !sauce->author.empty()) {
    out += "<meta name=\"author\" content=\"";
    AppendEscaped(out, sauce->author, cp437);
    out += "\">\n";
  }
  const Size image = PngSize(png);
  const bool fits = canvas.width > 0 && canvas.height > 0 && image.width > 0 &&
                    image.width % canvas.width == 0 && image.height % canvas.height == 0;
  const int cell_w = fits ? image.width / canvas.width : 8;
  const int cell_h = fits ? image.height / canvas.height : 16;
  const std::string w = std::to_string(cell_w * canvas.width) + "px";
  const std::string h = std::to_string(cell_h * canvas.height) + "px";
  const std::string row_h = std::to_string(cell_h) + "px";
  // The text layer: one block a row, exactly a cell high, clipped so that a fallback font's taller
  // line cannot push the rows below off their cells; 1ch is the monospace font's advance, so the
  // letter spacing makes every glyph a cell wide. The text is transparent: the image is what
  // shows, and a selection highlights the cells it takes.
  out +=
      "<style>\n"
      "body{margin:0;background:#000}\n"
      ".art{position:relative;width:" +
      w + ";height:" + h +
      "}\n"
      ".art img{display:block;image-rendering:pixelated}\n"
      ".art pre{position:absolute;left:0;top:0;margin:0;width:" +
      w + ";color:transparent;font-family:monospace;font-size:" + row_h + ";line-height:" + row_h +
      ";letter-spacing:calc(" + std::to_string(cell_w) +
      "px - 1ch)}\n"
      ".art pre div{height:" +
      row_h +
      ";overflow:hidden}\n"
      "</style>\n</head>\n<body>\n<div class=\"art\"><img width=\"" +
      std::to_string(cell_w * canvas.width) + "\" height=\"" +
      std::to_string(cell_h * canvas.height) + "\" alt=\"\" src=\"data:image/png;base64,";
  out += Base64(png);
  out += "\"><pre>";
  std::string row;
  for (int y = 0; y < canvas.height; ++y) {
    // Blanks at a row's end are left out of the text: copied lines end where their glyphs do.
    int end = canvas.width;
    while (end > 0 && glyphs.Blank(canvas.Char(end - 1, y))) --end;
    row.clear();
    for (int x = 0; x < end; ++x) row += static_cast<char>(canvas.Char(x, y));
    out += "<div>";
    AppendEscaped(out, row, glyphs);
    out += "</div>";
  }
  out += "</pre></div>\n</body>\n</html>\n";
  return out;
}

}  // namespace formats
