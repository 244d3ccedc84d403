/*
 * Parses PSF console fonts into 8-pixel-wide glyph rows and builds a 256-glyph code page 437 font
 * from one or more of them. A path list is split, each file is read through zlib, and its bytes
 * become glyphs plus an index from code point to glyph number. Cp437Font then looks up each code
 * in the fonts in list order. An empty index is what marks a font as addressed by position.
 * Failures travel back as nullopt with a reason in error.
 */
#include "formats/bitmap_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"

namespace formats {
namespace {

// Four bytes must exist from at on; Parse checks for 32 before it calls this. Widening before the
// shift keeps a high top byte out of a sign bit.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// One UTF-8 sequence's code point at b[i], advancing i; U+FFFD for a broken one.
char32_t DecodeUtf8(std::span<const std::uint8_t> b, std::size_t& i) {
  const std::uint8_t c = b[i++];
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = more == 3 ? c & 0x07 : more == 2 ? c & 0x0F : more == 1 ? c & 0x1F : c;
  if (c >= 0x80 && more == 0) return 0xFFFD;
  for (; more > 0; --more) {
    // The offending byte is left unread, so a 0xFF that cuts a sequence short still ends the
    // glyph's entry in Parse.
    if (i >= b.size() || (b[i] & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (b[i++] & 0x3F);
  }
  return cp;
}

// Other code points that show the same picture, for fonts that carry only one of them.
char32_t Alternative(char32_t cp) {
  switch (cp) {
    case U'\u25BA':
      return U'\u25B6';  // ►
    case U'\u25C4':
      return U'\u25C0';  // ◄
    case U'\u2302':
      return U'\u0394';  // ⌂
    default:
      return 0;
  }
}

}  // namespace

std::optional<PsfFont> PsfFont::Parse(std::span<const std::uint8_t> b, std::string& error) {
  PsfFont font;
  std::size_t count = 0, height = 0, glyph_size = 0, header = 0;
  bool psf2 = false, has_table = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    count = (b[2] & 1) ? 512 : 256;
    has_table = (b[2] & 6) != 0;
    height = glyph_size = b[3];
    header = 4;
  } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572) {
    psf2 = true;
    header = Le32(b, 8);
    has_table = Le32(b, 12) & 1;
    count = Le32(b, 16);
    glyph_size = Le32(b, 20);
    height = Le32(b, 24);
    // At 8 pixels a row is one byte, so the bytes per glyph must equal the height.
    if (Le32(b, 28) != 8 || glyph_size != height)
      return error = "not a font 8 pixels wide", std::nullopt;
  } else {
    return error = "not a PSF font", std::nullopt;
  }
  if (height < 1 || height > 32) return error = "not a font 1 to 32 rows high", std::nullopt;
  // The height check above has ruled out a glyph_size of 0, and dividing instead of multiplying
  // keeps a huge count from overflowing: 4096 bytes after the header at 16 per glyph hold exactly
  // 256 glyphs.
  if (count == 0 || header > b.size() || count > (b.size() - header) / glyph_size)
    return error = "the font is cut short", std::nullopt;
  font.height_ = static_cast<int>(height);
  font.glyphs_.assign(b.begin() + static_cast<std::ptrdiff_t>(header),
                      b.begin() + static_cast<std::ptrdiff_t>(header + count * glyph_size));
  if (!has_table) return font;
  std::size_t i = header + count * glyph_size;
  for (std::size_t g = 0; g < count && i < b.size(); ++g) {
    bool in_sequence = false;  // code points after a sequence mark draw a combination: skipped
    if (psf2) {
      while (i < b.size() && b[i] != 0xFF) {
        if (b[i] == 0xFE) {
          in_sequence = true;
          ++i;
          continue;
        }
        const char32_t cp = DecodeUtf8(b, i);
        // emplace keeps the first glyph listed for a code point; later duplicates are ignored.
        if (!in_sequence) font.index_.emplace(cp, g);
      }
      ++i;
    } else {
      while (i + 1 < b.size()) {
        const char32_t u = b[i] | static_cast<char32_t>(b[i + 1]) << 8;
        i += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) {
          in_sequence = true;
          continue;
        }
        if (!in_sequence) font.index_.emplace(u, g);
      }
    }
  }
  return font;
}

std::optional<PsfFont> PsfFont::Load(const std::string& path, std::string& error) {
  // gzread reads plain files as they are, so one path serves both.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno != 0 ? errno : ENOENT);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[1 << 14];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    // The limit counts decompressed bytes. n is still positive after the break, so what was read
    // goes on to Parse.
    if (bytes.size() > (16u << 20)) break;  // no console font is this large
  }
  const bool failed = n < 0;
  gzclose(file);
  if (failed) return error = "cannot be read", std::nullopt;
  return Parse(bytes, error);
}

// g is not checked and must be below Count(); the span points into glyphs_, so it must not outlive
// the font.
std::span<const std::uint8_t> PsfFont::Glyph(std::size_t g) const {
  const auto h = static_cast<std::size_t>(height_);
  return {glyphs_.data() + g * h, h};
}

std::span<const std::uint8_t> PsfFont::Find(char32_t code_point) const {
  const auto it = index_.find(code_point);
  return it == index_.end() ? std::span<const std::uint8_t>() : Glyph(it->second);
}

Font Cp437Font(std::span<const PsfFont> fonts, std::string& missing) {
  Font out;
  out.name = "QUIRE_FONT";
  out.height = fonts.empty() ? 16 : fonts.front().Height();
  const auto height = static_cast<std::size_t>(out.height);
  out.rows.assign(256 * height, 0);
  static constexpr char kHex[] = "0123456789abcdef";
  for (int code = 0; code < 256; ++code) {
    const auto b = static_cast<std::uint8_t>(code);
    const char32_t cp = console::Cp437CodePoint(b);
    if (cp == U' ') continue;  // all blank
    std::span<const std::uint8_t> found;
    for (const PsfFont& font : fonts) {
      // The memcpy below takes height bytes, so a font of another height cannot serve.
      if (static_cast<std::size_t>(font.Height()) != height) continue;
      if (!font.HasTable()) {
        if (b < font.Count()) found = font.Glyph(b);
      } else {
        // Both choices are tried before the next font, so an earlier font's look-alike wins over a
        // later font's exact glyph.
        for (const char32_t want : {cp, Alternative(cp)}) {
          if (want == 0) continue;
          found = font.Find(want);
          if (!found.empty()) break;
        }
      }
      if (!found.empty()) break;
    }
    if (!found.empty()) {
      std::memcpy(out.rows.data() + b * height, found.data(), height);
    } else {
      if (!missing.empty()) missing += ' ';
      missing += "0x";
      missing += kHex[b >> 4];
      missing += kHex[b & 15];
    }
  }
  return out;
}

std::optional<Font> LoadFontList(std::string_view list, std::string& error) {
  std::vector<PsfFont> fonts;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string path(list.substr(0, colon));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    // Empty entries are skipped: "a.psf::b.psf" names two fonts.
    if (path.empty()) continue;
    std::string why;
    auto font = PsfFont::Load(path, why);
    if (!font) {
      error = "cannot use the font " + path + ": " + why;
      return std::nullopt;
    }
    fonts.push_back(std::move(*font));
  }
  if (fonts.empty()) return error = "no font named", std::nullopt;
  // Codes without a glyph stay blank and are not reported to the caller.
  std::string missing;
  return Cp437Font(fonts, missing);
}

std::optional<Font> ReplacementFont(std::string& error) {
  const char* env = std::getenv("QUIRE_FONT");
  // error is left untouched here, so a caller can tell this from a failed load only if error was
  // empty beforehand.
  if (env == nullptr || *env == '\0') return std::nullopt;
  return LoadFontList(env, error);
}

}  // namespace formats
