// The UTF-8 text must show the picture in a real terminal emulator (libvterm): every cell's glyph,
// the colours it lets be seen and its blink, in each colour depth; each line alone too, since a
// pager may show any line first.
#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <memory>
#include <string>

#include "canvas_fixture.h"
#include "console/cp437.h"
#include "formats/character_set.h"
#include "formats/utf8_writer.h"
#include "vterm_screen.h"

namespace formats {
namespace {

constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Whether the terminal's colour is the one meant for VGA colour vga at this depth.
bool Matches(const Terminal& term, const VTermColor& c, int vga, ColourDepth depth,
             std::string& why) {
  const std::uint32_t want = kVgaPalette[static_cast<std::size_t>(vga)];
  if (depth == ColourDepth::k16) {
    const int index = (vga & 8) + kAnsiOrder[vga & 7];
    if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx != index)
      return why = "not palette index " + std::to_string(index), false;
    return true;
  }
  if (depth == ColourDepth::k256 && (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx < 16))
    return why = "not a fixed 256-colour entry", false;
  const long got = Rgb(term, c);
  if (got < 0) return why = "the default colour", false;
  // 24-bit is exact; the 256-colour cube's nearest entry lies within 0x2F of every VGA level.
  const int slack = depth == ColourDepth::kTrueColour ? 0 : 0x2F;
  for (int shift : {16, 8, 0}) {
    const int d =
        static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
    if (d > slack || d < -slack) return why = "rgb " + std::to_string(got), false;
  }
  return true;
}

bool IsBlank(std::uint8_t ch) {
  return ch == 0x20 || ch == 0x00 || ch == 0xFF;
}

::testing::AssertionResult ShowsPicture(const Terminal& term, const Canvas& canvas,
                                        ColourDepth depth, int first_row, int rows) {
  for (int y = first_row; y < first_row + rows; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const std::uint8_t ch = canvas.Char(x, y), attr = canvas.Attr(x, y);
      const VTermScreenCell got = term.Cell(x, y - first_row);
      auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure() << "cell " << x << "," << y << " (byte " << int{ch}
                                             << ", attr " << int{attr} << "): " << what;
      };
      const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
      if (shown != console::Cp437CodePoint(ch)) return fail("shows U+" + std::to_string(shown));
      const int bg = canvas.ice ? attr >> 4 : (attr >> 4) & 7;
      const bool blank = IsBlank(ch);
      std::string why;
      // Blanks past the line's end are trimmed: the terminal's own blank shows there, which is
      // right only on black.
      const bool trimmed = got.chars[0] == 0 && Rgb(term, got.bg) < 0;
      if (trimmed) {
        if (!blank || bg != 0) return fail("trimmed but not a blank on black");
        continue;
      }
      if (!Matches(term, got.bg, bg, depth, why)) return fail("background " + why);
      if (blank) continue;
      if (!Matches(term, got.fg, attr & 0x0F, depth, why)) return fail("foreground " + why);
      const bool blinks = !canvas.ice && (attr & 0x80);
      if (bool(got.attrs.blink) != blinks) return fail("blink");
      if (got.attrs.bold || got.attrs.reverse || got.attrs.underline) return fail("rendition");
    }
  }
  return ::testing::AssertionSuccess();
}

struct DepthCase {
  const char* name;
  ColourDepth depth;
};
constexpr DepthCase kDepths[] = {
    {"16", ColourDepth::k16}, {"256", ColourDepth::k256}, {"24bit", ColourDepth::kTrueColour}};

TEST(Utf8Writer, EveryPictureShowsInATerminalAtEveryDepth) {
  for (const Drawn& drawn : DrawnPictures()) {
    for (const DepthCase& depth : kDepths) {
      SCOPED_TRACE(std::string(drawn.name) + " at " + depth.name);
      const Canvas canvas = MakeCanvas(drawn);
      Terminal term(canvas.width + 8, canvas.height + 2);
      term.Feed(Utf8Text(canvas, depth.depth));
      EXPECT_TRUE(ShowsPicture(term, canvas, depth.depth, 0, canvas.height));
    }
  }
}

TEST(Utf8Writer, EachLineShowsRightAloneAfterAnyOther) {
  // A pager starts anywhere, and the line before may have ended in any colour: each line resets
  // at its end and sets its own colours.
  for (const Drawn& drawn : DrawnPictures()) {
    const Canvas canvas = MakeCanvas(drawn);
    const std::string text = Utf8Text(canvas, ColourDepth::kTrueColour);
    std::size_t start = 0;
    for (int y = 0; y < canvas.height; ++y) {
      SCOPED_TRACE(std::string(drawn.name) + " row " + std::to_string(y));
      const std::size_t end = text.find('\n', start);
      ASSERT_NE(end, std::string::npos);
      const std::string line = text.substr(start, end - start + 1);
      start = end + 1;
      Terminal term(canvas.width + 8, 2);
      term.Feed("\x1b[1;5;7;35;46m");  // whatever came before
      term.Feed(line);
      EXPECT_TRUE(ShowsPicture(term, canvas, ColourDepth::kTrueColour, y, 1));
      // Nothing the line set stays in force after it.
      term.Feed("x");
      const VTermScreenCell after = term.Cell(0, 1);
      EXPECT_FALSE(after.attrs.blink || after.attrs.reverse);
    }
    EXPECT_EQ(start, text.size());
  }
}

TEST(Utf8Writer, TrimsTrailingBlanksOnBlackOnly) {
  const Canvas canvas = MakeCanvas(DrawnPictures()[2]);  // trailing_blanks
  const std::string text = Utf8Text(canvas, ColourDepth::k16);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(text.substr(start, end - start));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "\x1b[0;37;40mab\x1b[0m");
  // The shade on red, the blank after it and the blank on blue stay; the last blank is cut.
  EXPECT_NE(lines[1].find("\xE2\x96\x91\x1b[40m \x1b[44m \x1b[0m"), std::string::npos) << lines[1];
  // A row with only a green blank in its last cell keeps every cell up to it.
  EXPECT_EQ(lines[2], "\x1b[0;37;40m           \x1b[42m \x1b[0m");
  EXPECT_EQ(lines[3].find(' ', lines[3].size() - 1), std::string::npos) << lines[3];
}

TEST(Utf8Writer, SendsOnlyWhatChanges) {
  Drawn d{"runs", 6, {"aabb  "}, {{0x07, 0x07, 0x0F, 0x0F, 0x1F, 0x17}}};
  EXPECT_EQ(Utf8Text(MakeCanvas(d), ColourDepth::k16),
            "\x1b[0;37;40maa\x1b[97mbb\x1b[44m  \x1b[0m\n");
  EXPECT_EQ(Utf8Text(MakeCanvas(d), ColourDepth::kTrueColour),
            "\x1b[0;38;2;170;170;170;48;2;0;0;0maa\x1b[38;2;255;255;255mbb\x1b[48;2;0;0;170m  "
            "\x1b[0m\n");
}

// Cells' own 24-bit colours: exact in true colour, the nearest of 256 in 256 colours, the
// attribute's in 16; a run of one colour sends it once, and a blank on a 24-bit colour other than
// black is no trailing blank. A picture's own palette stands behind its attributes.
TEST(Utf8Writer, CellsOwnColoursAtEveryDepth) {
  Drawn d{"rgb", 5, {"abc  "}, {{0x07, 0x07, 0x07, 0x07, 0x07}}};
  Canvas canvas = MakeCanvas(d);
  canvas.SetRgb(0, 0, 0x123456, Canvas::kPaletteColour);
  canvas.SetRgb(1, 0, 0x123456, Canvas::kPaletteColour);
  canvas.SetRgb(3, 0, 0xFF0000, 0x102030);
  const std::string n = std::to_string(Nearest256(0x123456));
  const std::string bg = std::to_string(Nearest256(0x102030));
  struct Case {
    ColourDepth depth;
    std::string text;
  };
  const Case cases[] = {
      {ColourDepth::kTrueColour,
       "\x1b[0;38;2;18;52;86;48;2;0;0;0mab\x1b[38;2;170;170;170mc\x1b[48;2;16;32;48m "
       "\x1b[0m\n"},
      {ColourDepth::k256,
       "\x1b[0;38;5;" + n + ";48;5;16mab\x1b[38;5;248mc\x1b[48;5;" + bg + "m \x1b[0m\n"},
      {ColourDepth::k16, "\x1b[0;37;40mabc\x1b[0m\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Text(canvas, c.depth), c.text);

  Canvas own = MakeCanvas({"palette", 2, {"xy"}, {{0x01, 0x10}}});
  std::array<std::uint32_t, 16> palette = kVgaPalette;
  palette[1] = 0x102030;
  own.palette = palette;
  EXPECT_EQ(Utf8Text(own, ColourDepth::kTrueColour),
            "\x1b[0;38;2;16;32;48;48;2;0;0;0mx\x1b[38;2;0;0;0;48;2;16;32;48my\x1b[0m\n");
}

TEST(Utf8Writer, NearestOf256IsExactWhereThePaletteHasTheColour) {
  EXPECT_EQ(Nearest256(0x000000), 16);
  EXPECT_EQ(Nearest256(0xFFFFFF), 231);
  EXPECT_EQ(Nearest256(0xFF5555), 203);  // ff 5f 5f
  EXPECT_EQ(Nearest256(0x0000AA), 19);   // 00 00 af
  EXPECT_EQ(Nearest256(0x555555), 240);  // 58 58 58, nearer than the cube's 5f 5f 5f
}

TEST(Utf8Writer, PlainTextHasTheGlyphsAlone) {
  const Canvas canvas = MakeCanvas(DrawnPictures()[2]);
  EXPECT_EQ(PlainText(canvas), "ab\n  c     \xE2\x96\x91\n\nx\n");
}

}  // namespace
}  // namespace formats

namespace formats {
namespace {

TEST(Utf8Writer, BlankRowsBelowThePictureAreLeftOut) {
  struct Case {
    const char* name;
    Drawn drawn;
    const char* utf8;
    const char* text;
  };
  const Case cases[] = {
      {"blank rows on black",
       {"a", 2, {"ab", "  ", "  "}, {{7, 7}, {7, 7}, {0x0F, 0x8F}}},
       "\x1b[0;37;40mab\x1b[0m\n",
       "ab\n"},
      {"a coloured blank row stays in colour",
       {"b", 2, {"ab", "  ", "  "}, {{7, 7}, {0x10, 7}, {7, 7}}},
       "\x1b[0;37;40mab\x1b[0m\n\x1b[0;30;44m \x1b[0m\n",
       "ab\n"},
      {"a blank row inside stays",
       {"c", 1, {"a", " ", "b"}, {{7}, {7}, {7}}},
       "\x1b[0;37;40ma\x1b[0m\n\x1b[0m\n\x1b[0;37;40mb\x1b[0m\n",
       "a\n\nb\n"},
      {"nothing at all", {"d", 2, {"  "}, {{7, 7}}}, "", ""},
  };
  for (const Case& c : cases) {
    const Canvas canvas = MakeCanvas(c.drawn);
    EXPECT_EQ(Utf8Text(canvas, ColourDepth::k16), c.utf8) << c.name;
    EXPECT_EQ(PlainText(canvas), c.text) << c.name;
  }
}

}  // namespace
}  // namespace formats

namespace formats {
namespace {

// The text says what the font draws: the Amiga fonts' ISO 8859-1, a SAUCE-named code page's own
// characters, code page 437 for a file's own font or a code page with no font of its own.
TEST(Utf8Writer, TextFollowsTheCharacterSetOfThePicturesFont) {
  struct Case {
    const char* font_name;
    bool own_font;
    const char* text;  // of the row "\xE9\x80\xFF|\x01"
  };
  const Case cases[] = {
      {"", false, "\xCE\x98\xC3\x87 |\xE2\x98\xBA"},                       // Θ Ç, 0xFF a blank
      {"Amiga Topaz 2+", false, "\xC3\xA9\xC3\x87\xC3\xBF|\xE2\x98\xBA"},  // é, ÿ not blank
      {"IBM VGA 866", false, "\xD1\x89\xD0\x90 |\xE2\x98\xBA"},            // щ А, 0xFF no-break
      {"IBM VGA 850", false, "\xC3\x9A\xC3\x87 |\xE2\x98\xBA"},            // Ú Ç
      {"IBM EGA 866", false, "\xCE\x98\xC3\x87 |\xE2\x98\xBA"},            // drawn with 437's
      {"Amiga Topaz 2+", true, "\xCE\x98\xC3\x87 |\xE2\x98\xBA"},          // its own font
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font_name);
    Canvas canvas = MakeCanvas({"set", 5, {"\xE9\x80\xFF|\x01"}, {{7, 7, 7, 7, 7}}});
    canvas.font_name = c.font_name;
    if (c.own_font) {
      auto font = std::make_shared<Font>();
      font->height = 16;
      font->rows.assign(256 * 16, 0);
      canvas.font = font;
    }
    EXPECT_EQ(PlainText(canvas), std::string(c.text) + "\n");
    const std::string utf8 = Utf8Text(canvas, ColourDepth::k16);
    EXPECT_NE(utf8.find(c.text), std::string::npos) << utf8;
    EXPECT_EQ(CharacterSetOf(canvas).Blank(0xFF), c.text[4] == ' ');
  }
  // A trailing ÿ in an Amiga piece is text, not a blank to trim.
  Canvas amiga = MakeCanvas({"y", 2, {"a\xFF"}, {{7, 7}}});
  amiga.font_name = "Amiga Topaz 1";
  EXPECT_EQ(PlainText(amiga), "a\xC3\xBF\n");
}

}  // namespace
}  // namespace formats
