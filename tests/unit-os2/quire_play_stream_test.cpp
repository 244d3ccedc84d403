// quire-play with its standard output not a terminal: the bytes it would play, which a terminal
// emulator must turn into the picture; the same bytes paced or not; standard input as "-";
// SAUCE's iCE flag and its overrides; --info; names that must not act on a terminal.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "program_runner.h"

namespace {

const std::string kPlay = QUIRE_PLAY;

// Builds a 128-byte record by appending its fields in order: 7 + 35 + 20 + 20 + 8 bytes of text,
// then 4 + 6 + 5 + 1 + 22. There are no offsets to set, so a change in one field's size shifts all
// that follow it.
std::string Sauce(int flags, std::size_t content_size) {
  std::string r = "SAUCE00";
  // Pads with blanks or cuts to exactly size bytes, which keeps the later fields in place.
  auto field = [&](std::string text, std::size_t size) {
    text.resize(size, ' ');
    r += text;
  };
  field("Stream", 35);
  field("tester", 20);
  field("crew", 20);
  field("20261217", 8);
  // The size is stored low byte first: 300, or 0x12C, becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) r += static_cast<char>((content_size >> (8 * i)) & 0xFF);
  // The length is given because the text holds NULs; without it the string would end after \x50.
  r += std::string("\x01\x01\x50\x00\x19\x00", 6);  // character, ANSI, 80 x 25
  r += std::string(5, '\0');                        // TInfo3, TInfo4, no comments
  r += static_cast<char>(flags);
  r += std::string(22, '\0');
  return r;
}

// Plays bytes into a libvterm terminal of 25 rows by 80 columns, so that tests can compare what is
// seen rather than the exact escape sequences. Rows and columns are counted from 0.
struct Screen {
  explicit Screen(const std::string& bytes) : vt(vterm_new(25, 80), vterm_free) {
    vterm_set_utf8(vt.get(), 1);
    screen = vterm_obtain_screen(vt.get());
    // The screen is obtained and reset before the input is written, because its cells are filled
    // while the bytes are parsed. A reset afterwards would wipe the picture.
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt.get(), bytes.data(), bytes.size());
  }
  // Reads the first cols cells of a row, taking just the first code point of each, so combining
  // marks are left out.
  std::u32string Row(int row, int cols) const {
    std::u32string out;
    for (int c = 0; c < cols; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, c}, &cell);
      // A cell that holds no character has 0 here and is read as a blank, which lets the expected
      // rows be written with plain spaces.
      out += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    }
    return out;
  }
  VTermScreenCell Cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    return cell;
  }
  // Owns the terminal and frees it with vterm_free. It also makes a Screen impossible to copy, so
  // the terminal is not freed twice.
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt;
  // Belongs to vt and must not be freed separately.
  VTermScreen* screen = nullptr;
};

// The bytes DB and 01 are code page 437 for a full block and a smiling face, which must come out
// as U+2588 and U+263A. The cursor move to 5;1 counts from 1, so that text is found in Row(4).
const std::string kArt = "\x1b[1;31mHello\xDB\r\n\x1b[0;44mWorld\x1b[5;1H\x01 at five";

TEST(QuirePlayStream, WritesWhatATerminalShowsAsThePicture) {
  TempDir dir;
  const std::string file = dir.MakeFile("a.ans", kArt);
  // COLORTERM is passed empty so that the tester's own setting cannot sway the colours, which are
  // checked below as palette indexes.
  const ProgramRun run = RunProgram(kPlay, {file}, "", {"COLORTERM="});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Screen screen(run.out);
  EXPECT_EQ(screen.Row(0, 8), U"Hello\u2588  ");
  EXPECT_EQ(screen.Row(1, 6), U"World ");
  EXPECT_EQ(screen.Row(4, 9), U"\u263A at five");
  const VTermScreenCell h = screen.Cell(0, 0);
  // A VTermColor is a union, so its index is read only after its kind is checked. Bold with red 31
  // is expected as entry 1 + 8 = 9.
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&h.fg) && h.fg.indexed.idx == 9);  // bright red
  const VTermScreenCell w = screen.Cell(1, 0);
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&w.bg) && w.bg.indexed.idx == 4);  // blue
  // It ends as a terminal is handed back: plain colours, autowrap on, the cursor shown.
  EXPECT_TRUE(run.out.ends_with("\x1b[0m\x1b[?7h\x1b[?25h")) << run.out;
}

TEST(QuirePlayStream, PacedOrNotAndFromStandardInputTheBytesAreTheSame) {
  TempDir dir;
  std::string art;
  for (int i = 0; i < 300; ++i)
    art += "\x1b[" + std::to_string(30 + i % 8) + "m" + "line " + std::to_string(i) +
           "\xB0\xB1\xB2\r\n";
  const std::string file = dir.MakeFile("long.ans", art);
  const ProgramRun fast = RunProgram(kPlay, {file});
  // At ten bits a byte this rate plays the roughly 5300 bytes of art in about 13 microseconds, so
  // the paced path is taken without slowing the test.
  const ProgramRun paced = RunProgram(kPlay, {"--baud", "4000000000", file});
  const ProgramRun piped = RunProgram(kPlay, {"-"}, art);
  ASSERT_EQ(fast.exit_code, 0);
  EXPECT_EQ(paced.out, fast.out);
  EXPECT_EQ(piped.out, fast.out);
  // Each of the three shade bytes in a line takes three bytes in UTF-8, so the output must grow.
  // This also keeps the comparisons above from passing on empty output.
  EXPECT_GT(fast.out.size(), art.size());
}

// A reader that has gone (`| head -c 10`) is a failed write, said as quire-convert says it.
TEST(QuirePlayStream, AClosedPipeIsAFailedWrite) {
  TempDir dir;
  const std::string file = dir.MakeFile("a.ans", kArt);
  const ProgramRun run = RunProgram(kPlay, {file}, "", {}, kClosedPipe);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "quire-play: cannot write: Broken pipe\n");
}

TEST(QuirePlayStream, SauceAsksForIceUnlessTold) {
  TempDir dir;
  const std::string art = "\x1b[0;5;41mX";
  // The two files differ in the flags byte alone, whose lowest bit asks for iCE colours.
  const std::string ice = dir.MakeFile("ice.ans", art + "\x1a" + Sauce(1, art.size()));
  const std::string plain = dir.MakeFile("plain.ans", art + "\x1a" + Sauce(0, art.size()));
  struct Case {
    std::vector<std::string> args;
    bool bright;  // a bright red background, else blink on red
  };
  const Case cases[] = {
      {{ice}, true},
      {{plain}, false},
      {{"--no-ice", ice}, false},
      {{"--ice", plain}, true},
      {{"--ice", "--no-ice", ice}, false},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(kPlay, c.args, "", {"COLORTERM="});
    ASSERT_EQ(run.exit_code, 0);
    Screen screen(run.out);
    const VTermScreenCell x = screen.Cell(0, 0);
    EXPECT_EQ(x.chars[0], U'X');
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&x.bg));
    // The art sets blink (5) and a red background (41). With iCE the blink turns into brightness,
    // so red 1 becomes 1 + 8 = 9 and the blink attribute is gone.
    EXPECT_EQ(x.bg.indexed.idx, c.bright ? 9 : 1) << c.args.back();
    EXPECT_EQ(bool(x.attrs.blink), !c.bright) << c.args.back();
  }
}

TEST(QuirePlayStream, InfoPrintsTheSauceFields) {
  TempDir dir;
  const std::string art = "x";
  const std::string a = dir.MakeFile("a.ans", art + "\x1a" + Sauce(1, art.size()));
  const std::string b = dir.MakeFile("b.ans", art);
  const ProgramRun run = RunProgram(kPlay, {"--info", a, b});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The title fills 35 bytes in the record, so finding the line end right after "Stream" shows
  // that the padding was removed.
  EXPECT_NE(run.out.find(a + ":\nTitle: Stream\nAuthor: tester\nGroup: crew\nDate: 20261217\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("iCE colours: yes\n"), std::string::npos);
  EXPECT_NE(run.out.find(b + ":\nno SAUCE record\n"), std::string::npos);
}

// --info reads only where a record can be: the end of a regular file of any size (here a
// sparse 3 GiB), the last bytes of a stream kept while it is read; a stream that never ends
// (/dev/zero) is refused by name at the input limit instead of filling the memory.
TEST(QuirePlayStream, InfoReadsABoundedTail) {
  TempDir dir;
  const std::string record = "\x1a" + Sauce(1, 0);
  const std::string big = dir.MakeFile("big.ans", "");
  const std::uint64_t size = std::uint64_t{3} << 30;
  std::filesystem::resize_file(big, size - record.size());
  std::ofstream(big, std::ios::binary | std::ios::app) << record;
  const std::string fields = "Title: Stream\nAuthor: tester\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string out, err;
  };
  const Case cases[] = {
      {{"--info", big}, "", 0, fields, ""},
      {{"--info", "-"}, std::string(60000, 'x') + record, 0, fields, ""},
      {{"--info", "/dev/zero"},
       "",
       1,
       "",
       "quire-play: /dev/zero: larger than the input limit of 64 MiB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProgramRun run = RunProgram(kPlay, c.args, c.input);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// Each name is tried in two messages: as a missing file, which exits with 1, and as a bad option
// value, which exits with 2.
TEST(QuirePlayStream, ControlCodesInNamesNeverReachTheTerminal) {
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"/nonexistent/raw\x9b"
       "2J",
       "/nonexistent/raw\\x9b2J"},
      {"/nonexistent/utf8\xc2\x9b"
       "2J",
       "/nonexistent/utf8\\xc2\\x9b2J"},
      {"/nonexistent/osc\xc2\x9d"
       "0;title\x07",
       "/nonexistent/osc\\xc2\\x9d0;title\\x07"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(kPlay, {c.name});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "quire-play: " + c.shown + ": No such file or directory\n");
    // 13 is the length of "/nonexistent/". The same cut fits shown, because escaping leaves that
    // prefix as it is.
    const ProgramRun bad = RunProgram(kPlay, {"--baud", c.name.substr(13), "a"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("'" + c.shown.substr(13) + "'"), std::string::npos) << bad.err;
  }
}

}  // namespace
