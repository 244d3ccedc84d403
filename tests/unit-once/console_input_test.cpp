// The input decoder: bytes as terminals send them, to keys with PC key codes, mouse reports and
// cursor positions.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_decoder.h"

namespace console {

std::ostream& operator<<(std::ostream& out, const InputEvent& e) {
  out << "{kind " << static_cast<int>(e.kind) << ", key " << std::hex << e.key_code << std::dec
      << ", mods " << int{e.modifiers} << ", buttons " << int{e.buttons} << ", " << e.x << ","
      << e.y << "}";
  return out;
}

namespace {

InputEvent K(std::uint16_t code, std::uint8_t mods = 0) {
  InputEvent e;
  e.key_code = code;
  e.modifiers = mods;
  return e;
}

InputEvent M(InputKind kind, int x, int y, std::uint8_t buttons = 0, std::uint8_t mods = 0) {
  InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  e.modifiers = mods;
  return e;
}

InputEvent Position(int col, int row) {
  InputEvent e;
  e.kind = InputKind::kCursorPosition;
  e.x = col;
  e.y = row;
  return e;
}

constexpr std::uint8_t S = kbShift, C = kbCtrlShift, A = kbAltShift;
using enum InputKind;

struct Case {
  std::string_view bytes;
  bool timeout;  // nothing follows for a while
  std::vector<InputEvent> events;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Printable keys and control keys.
      {"a", false, {K(0x1E61)}},
      {"A", false, {K(0x1E41)}},
      {"1 ~", false, {K(0x0231), K(kbSpace), K(0x297E)}},
      {"\r\t\x7f\x08", false, {K(kbEnter), K(kbTab), K(kbBack), K(kbBack)}},
      {"\x01\x05\x1a", false, {K(0x1E01, C), K(0x1205, C), K(0x2C1A, C)}},
      {"\n", false, {K(kbCtrlEnter, C)}},
      {std::string_view("\0\x1c\x1d\x1e\x1f", 5),
       false,
       {K(0x0300, C), K(0x2B1C, C), K(0x1B1D, C), K(0x071E, C), K(0x0C1F, C)}},
      // UTF-8: the CP437 byte when there is one; characters without one are dropped.
      {"\xc3\xa9\xe2\x96\x92\xc3\xbf", false, {K(0x0082), K(0x00B1), K(0x0098)}},
      {"\xe4\xb8\xad", false, {}},
      {"\xc3x", false, {K(0x2D78)}},  // broken off: the next byte counts on its own
      {"\xff\x80", false, {}},
      // Esc on its own, told apart by the timeout; Alt as an ESC prefix.
      {"\x1b", true, {K(kbEsc)}},
      {"\x1b\x1b", true, {K(kbEsc), K(kbEsc)}},
      {"\x1bx", false, {K(kbAltX, A)}},
      {"\x1bX", false, {K(kbAltX, A | S)}},
      {"\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       false,
       {K(kbAlt1, A), K(kbAlt9, A), K(kbAlt0, A)}},
      {"\x1b\x7f\x1b\r", false, {K(kbAltBack, A), K(kbAltEnter, A)}},
      // ESC with a sequence right behind it is the Esc key without waiting, however close the
      // next key follows: what the terminal tests type when keys follow Esc.
      {"\x1b\x1b[I\r", false, {K(kbEsc), K(kbEnter)}},
      {"\x1b[", true, {K(0x1A00, A)}},
      {"\x1bO", true, {K(0x1800, A | S)}},
      {"\x1b\x01", false, {K(kbEsc), K(0x1E01, C)}},
      // Cursor keys in CSI and SS3 form, with modifiers.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", false, {K(kbUp), K(kbDown), K(kbRight), K(kbLeft)}},
      {"\x1bOA\x1bOD", false, {K(kbUp), K(kbLeft)}},
      {"\x1b[1;5A\x1b[1;5D\x1b[1;5C", false, {K(kbCtrlUp, C), K(kbCtrlLeft, C), K(kbCtrlRight, C)}},
      {"\x1b[1;2B\x1b[1;3B", false, {K(kbDown, S), K(kbAltDown, A)}},
      {"\x1bOa\x1b[c", false, {K(kbCtrlUp, C), K(kbRight, S)}},  // rxvt
      // Home, End, Ins, Del, PgUp, PgDn in every form.
      {"\x1b[H\x1b[F\x1bOH\x1bOF", false, {K(kbHome), K(kbEnd), K(kbHome), K(kbEnd)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", false, {K(kbHome), K(kbEnd), K(kbHome), K(kbEnd)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", false, {K(kbIns), K(kbDel), K(kbPgUp), K(kbPgDn)}},
      {"\x1b[5;5~\x1b[6;5~", false, {K(kbCtrlPgUp, C), K(kbCtrlPgDn, C)}},
      {"\x1b[5^\x1b[6^\x1b[5$", false, {K(kbCtrlPgUp, C), K(kbCtrlPgDn, C), K(kbPgUp, S)}},
      {"\x1b[1;5H\x1b[1;5F\x1b[3;5~", false, {K(kbCtrlHome, C), K(kbCtrlEnd, C), K(kbCtrlDel, C)}},
      // Function keys.
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~", false, {K(kbF1), K(kbF4), K(kbF5), K(kbF10)}},
      {"\x1b[11~\x1b[[A\x1b[[E", false, {K(kbF1), K(kbF1), K(kbF5)}},
      {"\x1b[15;5~\x1b[17;2~\x1b[1;3R", false, {K(kbCtrlF5, C), K(kbShiftF6, S), K(kbAltF3, A)}},
      {"\x1b[1;2P\x1bO5Q\x1b[23~\x1b[24;5~",
       false,
       {K(kbShiftF1, S), K(kbCtrlF2, C), K(kbF11), K(kbCtrlF12, C)}},
      {"\x1b[Z", false, {K(kbShiftTab, S)}},
      // SGR mouse: press, drag, release, wheel, modifiers; positions made 0-based.
      {"\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m",
       false,
       {M(kMouseDown, 9, 4, mbLeftButton), M(kMouseMove, 10, 4, mbLeftButton), M(kMouseUp, 10, 4)}},
      {"\x1b[<2;1;1M\x1b[<0;3;3M\x1b[<2;1;1m",
       false,
       {M(kMouseDown, 0, 0, mbRightButton), M(kMouseDown, 2, 2, mbLeftButton | mbRightButton),
        M(kMouseUp, 0, 0, mbLeftButton)}},
      {"\x1b[<0;3;3m", false, {M(kMouseUp, 2, 2)}},
      {"\x1b[<64;40;12M\x1b[<65;40;12M\x1b[<80;1;2M",
       false,
       {M(kWheelUp, 39, 11), M(kWheelDown, 39, 11), M(kWheelUp, 0, 1, 0, C)}},
      {"\x1b[<4;300;200M\x1b[<4;300;200m",
       false,
       {M(kMouseDown, 299, 199, mbLeftButton, S), M(kMouseUp, 299, 199, 0, S)}},
      {"\x1b[<0;0;5M\x1b[<66;1;1M\x1b[<0;1M", false, {}},
      {"\x1b[M #!\x1b[M##!", false, {M(kMouseDown, 2, 0, mbLeftButton), M(kMouseUp, 2, 0)}},
      // Cursor-position answers.
      {"\x1b[24;80R\x1b[300;1000R", false, {Position(80, 24), Position(1000, 300)}},
      // Unknown, private and broken sequences are dropped; what breaks one off still counts.
      {"\x1b[?1;2c\x1b[I\x1b[200~\x1b[99~\x1b[5;5y", false, {}},
      {"\x1b[12", true, {}},
      {"\x1b[1\x1b[A", false, {K(kbUp)}},
      {"\x1b[1;5\rx", false, {K(kbEnter), K(0x2D78)}},
      {"\x1b[<0;1", true, {}},
      // Answers to the graphics queries that came after the start-up stopped waiting: dropped.
      // Kitty's is an application program command, which no key sends; ESC _ alone is Alt-_.
      {"\x1b[?63;1;2;4c\x1b[?2;0;1000;780S\x1b[?1;3S\x1b[6;20;9t\x1b[?2026;2$y", false, {}},
      {"\x1b_Gi=31;OK\x1b\\\x1b_Gi=31;ENOENT:no\x1b\\q", false, {K(0x1071)}},
      {"\x1b_", true, {K(0x8200, A)}},
      {"\x1b_q", false, {K(0x8200, A), K(0x1071)}},
      {"\x1b_Gi=31;OK\x1b[A", false, {K(kbUp)}},  // no terminator: what follows still counts
  };
  return cases;
}

std::vector<InputEvent> FeedWhole(const Case& c) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.Feed(c.bytes, out);
  if (c.timeout) d.Timeout(out);
  EXPECT_FALSE(d.Pending()) << c.bytes.substr(1);
  return out;
}

TEST(ConsoleInput, BytesToEvents) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(FeedWhole(c), c.events);
  }
}

// However the bytes arrive, the events are the same: one at a time, or every case in one stream.
TEST(ConsoleInput, ByteAtATimeGivesTheSameEvents) {
  InputDecoder stream;
  std::vector<InputEvent> streamed, expected;
  for (const Case& c : Cases()) {
    InputDecoder d;
    std::vector<InputEvent> out;
    for (char b : c.bytes) {
      d.Feed(std::string_view(&b, 1), out);
      d.Feed({}, out);
    }
    if (c.timeout) d.Timeout(out);
    EXPECT_EQ(out, FeedWhole(c)) << ::testing::PrintToString(std::string(c.bytes));

    stream.Feed(c.bytes, streamed);
    // A case that leaves a sequence open needs its timeout before the next begins.
    if (c.timeout || stream.Pending()) stream.Timeout(streamed);
    expected.insert(expected.end(), c.events.begin(), c.events.end());
  }
  EXPECT_EQ(streamed, expected);
}

TEST(ConsoleInput, F3WithModifiersOrACursorPositionInRowOne) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.Feed("\x1b[1;5R\x1b[1;40R", out);
  d.ExpectCursorPosition();
  d.Feed("\x1b[1;5R\x1b[1;5R", out);
  EXPECT_EQ(out, (std::vector<InputEvent>{K(kbCtrlF3, C), Position(40, 1), Position(5, 1),
                                          K(kbCtrlF3, C)}));
}

TEST(ConsoleInput, EndlessSequencesNeverGrowOrStall) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.Feed("\x1b_G", out);
  d.Feed(std::string(100000, 'x'), out);
  EXPECT_FALSE(d.Pending());
  EXPECT_EQ(out.size(), 100000u - InputDecoder::kMaxCommand);  // the rest as keys
  out.clear();
  d.Feed("\x1b[", out);
  d.Feed(std::string(100000, '1'), out);
  d.Feed("Ax", out);
  EXPECT_EQ(out, std::vector<InputEvent>{K(0x2D78)});
  d.Feed("\x1b[<", out);
  d.Feed(std::string(100000, ';'), out);
  d.Feed("M", out);
  EXPECT_FALSE(d.Pending());
  EXPECT_EQ(out.size(), 1u);
}

}  // namespace
}  // namespace console
