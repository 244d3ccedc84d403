// An animation as an asciicast (asciinema's format, version 2): a header with the terminal's size
// (the frames') and the picture's palette as its theme, then one "o" event a frame holding the
// cells it changed as UTF-8 text with SGR colours (24-bit, 256 or 16) and cursor moves, timed by
// where the frame's last byte is in the file at the baud rate. The terminal's own blink shows the
// blinking cells.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/encoder.h"
#include "formats/animation_writer.h"
#include "formats/character_set.h"
#include "formats/frame_pixels.h"

namespace formats {
namespace {

void AppendHex(std::string& out, std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06" PRIx32, rgb & 0xFFFFFF);
  out += text;
}

// text as the inside of a JSON string.
void AppendJson(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
    } else {
      out += c;
    }
  }
}

std::string Header(const Motion& motion) {
  const Canvas& look = motion.Look();
  const std::array<std::uint32_t, 16> palette = look.palette ? *look.palette : kVgaPalette;
  std::string out = "{\"version\": 2, \"width\": " + std::to_string(motion.Width()) +
                    ", \"height\": " + std::to_string(motion.Height()) +
                    ", \"env\": {\"TERM\": \"xterm-256color\"}, \"theme\": {\"fg\": \"";
  AppendHex(out, palette[7]);
  out += "\", \"bg\": \"";
  AppendHex(out, palette[0]);
  out += "\", \"palette\": \"";
  // The terminal's colours 0-15 in its order (red before blue), as the attribute's stand.
  for (std::size_t i = 0; i < 16; ++i) {
    if (i > 0) out += ':';
    AppendHex(out, palette[static_cast<std::size_t>(ColourMap[i & 7]) + (i & 8)]);
  }
  out += "\"}}\n";
  return out;
}

bool Same(const Canvas& a, const Canvas& b, int x, int y) {
  return a.Char(x, y) == b.Char(x, y) && a.Attr(x, y) == b.Attr(x, y) &&
         a.Foreground(x, y) == b.Foreground(x, y) && a.Background(x, y) == b.Background(x, y);
}

bool WriteCast(Motion& motion, const AnimationSettings& settings, std::FILE* out,
               std::string& error) {
  const auto write = [&](const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), out) == text.size()) return true;
    error = std::string("cannot write: ") + std::strerror(errno != 0 ? errno : EIO);
    return false;
  };
  if (!write(Header(motion))) return false;
  const Canvas& look = motion.Look();
  // The characters the font draws, as the UTF-8 text has them.
  const CharacterSet& set = CharacterSetOf(look);
  console::Encoder encoder;
  encoder.SetDepth(settings.colours);
  encoder.SetPalette(look.palette ? *look.palette : kVgaPalette);
  encoder.SetIce(look.ice);
  std::string line;
  Frame frame;
  while (motion.Next(frame)) {
    const Canvas& now = *frame.picture;
    const Canvas& before = *frame.previous;
    std::string& text = encoder.Out();
    text.clear();
    // The cursor would stand in the picture.
    if (frame.index == 0) text = "\x1b[?25l";
    const CellRect& r = frame.changed;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        if (Same(now, before, x, y)) continue;  // the first frame's before: blanks
        const std::uint8_t ch = now.Char(x, y);
        encoder.MoveTo(x + 1, y + 1);
        // A blank shows only its background; every other glyph its whole attribute.
        encoder.SetRendition(now.Attr(x, y),
                             set.Blank(ch) ? console::kBgField : console::kAllFields,
                             now.Foreground(x, y), now.Background(x, y));
        text += set.Utf8(ch);
        // After the last column the terminal's cursor waits to wrap: its column is not known.
        encoder.SetPosition(x + 1 == now.width ? 0 : x + 2, y + 1);
      }
    if (text.empty()) continue;
    const double seconds = settings.baud > 0
                               ? static_cast<double>(frame.played) * 10.0 / settings.baud
                               : static_cast<double>(frame.start_us) / 1e6;
    char time[32];
    std::snprintf(time, sizeof time, "[%.6f, \"o\", \"", seconds);
    line = time;
    AppendJson(line, text);
    line += "\"]\n";
    if (!write(line)) return false;
  }
  return Flushed(out, error);
}

}  // namespace

const AnimationWriter kCastWriter = {"cast", "cast", false, WriteCast};

}  // namespace formats
