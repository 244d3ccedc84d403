// The bytes the console sends its back end: glyphs, colours, cursor moves, one write per
// operation, and never a control code it did not build itself.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/recording_sink.h"

namespace console {
namespace {

// A sent byte stream taken apart: the control sequences the kit built, and the text between.
struct Parsed {
  std::vector<std::string> sequences;  // each without its ESC
  std::string text;
  int bells = 0;
  std::string stray;  // control bytes that belong to no sequence
};

Parsed Parse(std::string_view out) {
  Parsed p;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char b = out[i];
    if (b == 0x1B && i + 1 < out.size() && out[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';' || out[j] == '?'))
        ++j;
      if (j < out.size() && out[j] >= 0x40 && out[j] <= 0x7E) {
        p.sequences.emplace_back(out.substr(i + 1, j - i));
        i = j;
        continue;
      }
      p.stray += static_cast<char>(b);
    } else if (b == 0x1B && i + 1 < out.size() && out[i + 1] == 'D') {
      p.sequences.emplace_back("D");
      ++i;
    } else if (b == 0x07) {
      ++p.bells;
    } else if (b < 0x20 || b == 0x7F) {
      p.stray += static_cast<char>(b);
    } else {
      p.text += static_cast<char>(b);
    }
  }
  return p;
}

std::vector<std::string> Sgrs(std::string_view out) {
  std::vector<std::string> r;
  for (const std::string& s : Parse(out).sequences)
    if (s.back() == 'm') r.push_back(s);
  return r;
}

std::vector<std::string> Moves(std::string_view out) {
  std::vector<std::string> r;
  for (const std::string& s : Parse(out).sequences)
    if (std::string_view("HABCDEFGd").find(s.back()) != std::string_view::npos) r.push_back(s);
  return r;
}

TEST(ConsoleOutput, GlyphsAreCodePage437InUtf8) {
  struct Case {
    std::uint8_t b;
    std::string_view utf8;
  } cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x06, "\u2660"}, {0x0E, "\u266B"}, {0x1B, "\u2190"},
      {'A', "A"},       {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0xB0, "\u2591"}, {0xDB, "\u2588"},
      {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, " "},
  };
  for (const Case& c : cases) {
    RecordingSink backend;
    Console con(backend, 80, 25);
    backend.Clear();
    con.ConsoleWrite(c.b);
    EXPECT_EQ(Parse(backend.Bytes()).text, c.utf8) << int{c.b};
  }
}

// Every byte value, each control code among them, in every attribute: the terminal gets only
// sequences the kit built, and BEL only when the bell may ring.
TEST(ConsoleOutput, NoInputByteReachesTheTerminalAsAControlCode) {
  for (bool bell : {false, true}) {
    RecordingSink backend(false, bell);
    Console con(backend, 80, 25);
    for (int round = 0; round < 4; ++round) {
      for (int b = 0; b < 256; ++b) {
        con.ConsoleAttr() = static_cast<std::uint8_t>(b * 7 + round);
        con.ConsoleWrite(static_cast<std::uint8_t>(b));
      }
    }
    Parsed p = Parse(backend.Bytes());
    EXPECT_EQ(p.stray, "");
    EXPECT_EQ(p.bells, bell ? 4 : 0);
  }
}

TEST(ConsoleOutput, FirstRenditionIsComplete) {
  struct Case {
    bool true_colour;
    std::uint8_t attr;
    const char* sgr;
  } cases[] = {
      {false, 0x07, "[0;37;40m"},
      {false, 0x9E, "[0;93;44;5m"},
      {true, 0x07, "[0;38;2;170;170;170;48;2;0;0;0m"},
  };
  for (const Case& c : cases) {
    RecordingSink backend(c.true_colour);
    Console con(backend, 80, 25);
    con.ConsoleAttr() = c.attr;
    con.ConsoleWrite('x');
    EXPECT_EQ(Sgrs(backend.Bytes()), std::vector<std::string>{c.sgr});
  }
}

// One change of rendition: an 'x' drawn in from, then glyph drawn in to, which must send sgr
// ("" for none) and nothing else of colour.
struct RenditionChange {
  bool true_colour;
  std::uint8_t from, to, glyph;
  const char* sgr;
};

// Checks the change, with iCE colours or without; gives the bytes the second write sent.
std::string ExpectChange(const RenditionChange& c, bool ice) {
  SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to) + " glyph " +
               std::to_string(c.glyph) + (c.true_colour ? " 24-bit" : " 16 colours"));
  RecordingSink backend(c.true_colour);
  Console con(backend, 80, 25);
  if (ice) con.SetIceColours(true);
  con.ConsoleAttr() = c.from;
  con.ConsoleWrite('x');
  backend.Clear();
  con.ConsoleAttr() = c.to;
  con.ConsoleWrite(c.glyph);
  std::vector<std::string> expected;
  if (*c.sgr) expected.push_back(c.sgr);
  EXPECT_EQ(Sgrs(backend.Bytes()), expected);
  return backend.Bytes();
}

// From one attribute to the next: only what changed and shows is sent.
TEST(ConsoleOutput, RenditionChangesOnlyWhenTheGlyphShowsTheChange) {
  const RenditionChange cases[] = {
      {false, 0x07, 0x07, 'x', ""},
      {false, 0x07, 0x04, 'x', "[31m"},  // red is ANSI 1
      {false, 0x07, 0x01, 'x', "[34m"},  // blue is ANSI 4
      {false, 0x07, 0x06, 'x', "[33m"},  // brown
      {false, 0x07, 0x03, 'x', "[36m"},  // cyan
      {false, 0x07, 0x0E, 'x', "[93m"},  // yellow: bright colours are 90-97, not bold
      {false, 0x0F, 0x07, 'x', "[37m"},
      {false, 0x07, 0x08, 'x', "[90m"},
      {false, 0x07, 0x17, 'x', "[44m"},
      {false, 0x07, 0x60, 'x', "[30;43m"},
      {false, 0x07, 0x87, 'x', "[5m"},
      {false, 0x87, 0x07, 'x', "[25m"},
      {false, 0x07, 0x04, ' ', ""},  // a blank shows only its background
      {false, 0x07, 0x14, ' ', "[44m"},
      {false, 0x07, 0x84, 0x00, ""},
      {false, 0x07, 0x17, 0xDB, "[44m"},  // a full block gets its background too
      {false, 0x07, 0x1C, 0xDB, "[91;44m"},
      {false, 0x07, 0x97, 0xDB, "[44;5m"},
      {true, 0x07, 0x06, 'x', "[38;2;170;85;0m"},
      {true, 0x07, 0x1F, 'x', "[38;2;255;255;255;48;2;0;0;170m"},
      {true, 0x07, 0x5D, 'x', "[38;2;255;85;255;48;2;170;0;170m"},
      {true, 0x07, 0x38, 'x', "[38;2;85;85;85;48;2;0;170;170m"},
  };
  for (const RenditionChange& c : cases) ExpectChange(c, false);
}

// iCE colours: bit 7 picks backgrounds 8-15 (SGR 100-107, or the exact VGA colour) and never
// blinks.
TEST(ConsoleOutput, IceColoursShowBit7AsABrightBackground) {
  const RenditionChange cases[] = {
      {false, 0x07, 0x87, 'x', "[100m"},
      {false, 0x07, 0x9E, 'x', "[93;104m"},
      {false, 0x87, 0x07, 'x', "[40m"},
      {false, 0x07, 0xF0, 'x', "[30;107m"},
      {false, 0x07, 0xC4, ' ', "[101m"},  // a blank shows its bright background
      {false, 0x17, 0x97, 'x', "[104m"},
      {false, 0x97, 0x17, ' ', "[44m"},
      {true, 0x07, 0x87, 'x', "[48;2;85;85;85m"},
      {true, 0x07, 0xC7, ' ', "[48;2;255;85;85m"},
      {true, 0x07, 0xFE, 'x', "[38;2;255;255;85;48;2;255;255;255m"},
  };
  for (const RenditionChange& c : cases) {
    const std::string bytes = ExpectChange(c, true);
    if (!c.true_colour) {
      EXPECT_EQ(bytes.find("5m"), std::string::npos) << "iCE never blinks, attribute " << int{c.to};
    }
  }
  // The first rendition is whole; turning iCE on or off sends the next one whole again, since
  // what bit 7 means on the terminal changes.
  for (bool true_colour : {false, true}) {
    RecordingSink backend(true_colour);
    Console con(backend, 80, 25);
    con.SetIceColours(true);
    con.ConsoleAttr() = 0x9E;
    con.ConsoleWrite('x');
    con.SetIceColours(false);
    con.ConsoleWrite('y');
    EXPECT_EQ(Sgrs(backend.Bytes()),
              true_colour ? (std::vector<std::string>{"[0;38;2;255;255;85;48;2;85;85;255m",
                                                      "[0;38;2;255;255;85;48;2;0;0;170;5m"})
                          : (std::vector<std::string>{"[0;93;104m", "[0;93;44;5m"}));
  }
}

TEST(ConsoleOutput, ARunOfTextInOneAttributeSendsOneRendition) {
  RecordingSink backend;
  Console con(backend, 80, 25);
  con.ConsoleAttr() = 0x1E;
  for (char ch : std::string_view("hello, world")) con.ConsoleWrite(static_cast<std::uint8_t>(ch));
  con.ConsoleAttr() = 0x1C;
  con.ConsoleWrite("more");
  EXPECT_EQ(Sgrs(backend.Bytes()), (std::vector<std::string>{"[0;93;44m", "[91m"}));
}

// The terminal's cursor stands after the glyph last drawn at (10, 5); the model goes elsewhere
// and draws. Each case costs the one shortest move.
TEST(ConsoleOutput, CursorMovesAreShortAndOnlyWhereNeeded) {
  struct Case {
    int col, row;
    const char* move;  // "" for none
  } cases[] = {
      {11, 5, ""},         {12, 5, "[C"},    {15, 5, "[4C"},  {5, 5, "[6D"}, {1, 5, "[G"},
      {1, 6, "[E"},        {1, 12, "[7E"},   {11, 7, "[2B"},  {11, 4, "[A"}, {1, 1, "[H"},
      {30, 20, "[20;30H"}, {40, 1, "[;40H"}, {1, 20, "[20H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    RecordingSink backend;
    Console con(backend, 80, 25);
    con.ConsoleHideCursor();
    con.ConsoleGoto(10, 5);
    con.ConsoleWrite('x');
    backend.Clear();
    con.ConsoleGoto(static_cast<std::uint8_t>(c.col), static_cast<std::uint8_t>(c.row));
    EXPECT_TRUE(backend.Writes().empty()) << "a hidden cursor moves only when something is drawn";
    con.ConsoleWrite('y');
    std::vector<std::string> expected;
    if (*c.move) expected.push_back(c.move);
    EXPECT_EQ(Moves(backend.Bytes()), expected);
  }
}

TEST(ConsoleOutput, TextAcrossTheWrapNeedsOneMove) {
  RecordingSink backend;
  Console con(backend, 80, 25);
  con.ConsoleHideCursor();
  con.ConsoleGoto(79, 3);
  con.ConsoleWrite('a');
  backend.Clear();
  // After the right column the terminal's column is not known (the terminal may be wider).
  con.ConsoleWrite("bc\r\nd");
  EXPECT_EQ(Moves(backend.Bytes()), (std::vector<std::string>{"[E", "[E"}));
  EXPECT_EQ(Parse(backend.Bytes()).text, "bcd");
}

TEST(ConsoleOutput, AVisibleCursorFollowsTheModel) {
  RecordingSink backend;
  Console con(backend, 80, 25, 1, 1);
  backend.Clear();
  con.ConsoleGoto(10, 5);
  EXPECT_EQ(Moves(backend.Bytes()), (std::vector<std::string>{"[5;10H"}));
  backend.Clear();
  con.ConsoleWrite("\r\n");
  EXPECT_EQ(Moves(backend.Bytes()), (std::vector<std::string>{"[E"}));
  backend.Clear();
  con.ConsoleGoto(1, 6);
  EXPECT_TRUE(backend.Writes().empty());
}

TEST(ConsoleOutput, EachOperationIsOneWrite) {
  RecordingSink backend;
  Console con(backend, 80, 25);
  struct Op {
    const char* name;
    void (*run)(Console&);
  } ops[] = {
      {"write text", [](Console& c) { c.ConsoleWrite("two\r\nlines, and a scroll\n\n\n"); }},
      {"write byte", [](Console& c) { c.ConsoleWrite(0xB1); }},
      {"goto", [](Console& c) { c.ConsoleGoto(3, 3); }},
      {"clear eol", [](Console& c) { c.ConsoleClearEol(); }},
      {"clear", [](Console& c) { c.ConsoleClear(); }},
      {"restore",
       [](Console& c) {
         c.ConsoleRestoreRect(Rect{1, 1, 80, 3}, std::vector<Cell>(240));
       }},
      {"hide", [](Console& c) { c.ConsoleHideCursor(); }},
  };
  for (const Op& op : ops) {
    backend.Clear();
    op.run(con);
    EXPECT_EQ(backend.Writes().size(), 1u) << op.name;
  }
}

TEST(ConsoleOutput, ClearingAndScrollingUseTheAttributesBackground) {
  RecordingSink backend;
  Console con(backend, 80, 25);
  con.ConsoleWrite('x');
  backend.Clear();
  con.ConsoleAttr() = 0x1F;
  con.ConsoleClear();
  EXPECT_EQ(backend.Bytes(), "\x1b[44m\x1b[2J\x1b[H");

  backend.Clear();
  con.ConsoleGoto(30, 4);
  con.ConsoleAttr() = 0x2F;
  con.ConsoleClearEol();
  EXPECT_EQ(backend.Bytes(), "\x1b[4;30H\x1b[42m\x1b[51X");

  con.ConsoleHideCursor();
  con.ConsoleGoto(30, 25);
  backend.Clear();
  con.ConsoleAttr() = 0x3F;
  con.ConsoleWrite('\n');
  EXPECT_EQ(backend.Bytes(),
            "\x1b[21B\x1b[46m\x1b"
            "D");
}

TEST(ConsoleOutput, BellRingsOnlyWhenAvailable) {
  for (bool bell : {false, true}) {
    RecordingSink backend(false, bell);
    Console con(backend, 80, 25);
    con.ConsoleHideCursor();
    backend.Clear();
    con.ConsoleWrite('\a');
    EXPECT_EQ(backend.Bytes(), bell ? "\a" : "");
  }
}

TEST(ConsoleOutput, TheTerminalKnowsWhereAHiddenCursorBelongs) {
  RecordingSink backend;
  Console con(backend, 80, 25, 1, 1);
  con.ConsoleWrite('x');
  con.ConsoleHideCursor();
  EXPECT_EQ(con.Term().PendingCol(), 0);
  con.ConsoleGoto(5, 7);
  EXPECT_EQ(con.Term().PendingCol(), 5);
  EXPECT_EQ(con.Term().PendingRow(), 7);
  con.ConsoleWrite('y');  // drawn at (5, 7): the terminal's cursor is at (6, 7), as the model's
  EXPECT_EQ(con.Term().PendingCol(), 0);
  EXPECT_EQ(con.Term().PendingRow(), 0);
}

TEST(ConsoleOutput, StartTurnsAutowrapOff) {
  RecordingSink backend;
  Console con(backend, 80, 25);
  EXPECT_EQ(backend.Bytes().rfind("\x1b[?7l", 0), 0u);
}

}  // namespace
}  // namespace console
