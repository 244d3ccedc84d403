/*
 * Decodes a terminal's byte stream with a state machine that takes one byte at a time and appends
 * key, mouse and cursor-position events to the caller's vector. Feed hands a byte to the current
 * state's handler: Ground takes plain bytes, Escape picks the kind of sequence, and Csi collects a
 * body that DispatchCsi interprets at its final byte. State and collected bytes live in members,
 * so a sequence may be split across calls, and Timeout settles what an incomplete one meant. Held
 * mouse buttons and the count of awaited cursor positions outlast Reset.
 */
#include "console/input_decoder.h"

#include <array>
#include <optional>

#include "console/cp437.h"

namespace console {
namespace {

// The keys of the editing and cursor block: plain (also with shift), with Ctrl, with Alt.
enum Nav { kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kCenter };
// Indexed by Nav, so the rows must keep the enum's order. The centre key has no Alt code here and
// repeats its plain one.
constexpr std::uint16_t kNav[][3] = {
    {kbUp, kbCtrlUp, kbAltUp},          {kbDown, kbCtrlDown, kbAltDown},
    {kbRight, kbCtrlRight, kbAltRight}, {kbLeft, kbCtrlLeft, kbAltLeft},
    {kbHome, kbCtrlHome, kbAltHome},    {kbEnd, kbCtrlEnd, kbAltEnd},
    {kbPgUp, kbCtrlPgUp, kbAltPgUp},    {kbPgDn, kbCtrlPgDn, kbAltPgDn},
    {kbIns, kbCtrlIns, kbAltIns},       {kbDel, kbCtrlDel, kbAltDel},
    {kbCenter, kbCtrlCenter, kbCenter},
};

std::uint16_t NavCode(Nav key, std::uint8_t mods) {
  // Alt wins over Ctrl when both are held. Shift alone keeps the plain code and shows only in the
  // event's modifiers.
  if (mods & kbAltShift) return kNav[key][2];
  if (mods & kbCtrlShift) return kNav[key][1];
  return kNav[key][0];
}

// The cursor keys' final bytes, alike after CSI and SS3.
std::optional<Nav> CursorNav(char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'E':
      return kCenter;
    default:
      return std::nullopt;
  }
}

// rxvt's arrows with a modifier: the arrows' final bytes in lower case.
std::optional<Nav> RxvtArrow(char final) {
  // 'a' to 'd' map onto 'A' to 'D', so 'c' gives kRight. The caller supplies the modifier, since
  // the same letters mean Shift after CSI and Ctrl after SS3.
  if (final >= 'a' && final <= 'd') return CursorNav(static_cast<char>(final - 'a' + 'A'));
  return std::nullopt;
}

// F1 to F12 with the PC's shift, Ctrl and Alt codes.
std::uint16_t FunctionCode(int n, std::uint8_t mods) {
  if (n <= 10) {
    const std::uint16_t base = (mods & kbAltShift)    ? kbAltF1
                               : (mods & kbCtrlShift) ? kbCtrlF1
                               : (mods & kbShift)     ? kbShiftF1
                                                      : kbF1;
    // Consecutive function keys differ by one in the scan code, the high byte. Ctrl-F3 is 0x5E00 +
    // (2 << 8) = 0x6000. F11 and F12 need a base of their own because their codes don't follow on
    // from F10.
    return static_cast<std::uint16_t>(base + ((n - 1) << 8));
  }
  const std::uint16_t base = (mods & kbAltShift)    ? kbAltF11
                             : (mods & kbCtrlShift) ? kbCtrlF11
                             : (mods & kbShift)     ? kbShiftF11
                                                    : kbF11;
  return static_cast<std::uint16_t>(base + ((n - 11) << 8));
}

// xterm's modifier parameter: 1 + shift 1, alt 2, ctrl 4, meta 8.
std::uint8_t ModifiersOf(int param) {
  // A missing parameter arrives as 0 and counts as no modifiers, like 1 and anything above 16. For
  // example, 6 gives bits 5, which is Shift and Ctrl.
  if (param < 2 || param > 16) return 0;
  const int bits = param - 1;
  std::uint8_t mods = 0;
  if (bits & 1) mods |= kbShift;
  // Meta is folded into Alt, as the event has no bit for it.
  if (bits & (2 | 8)) mods |= kbAltShift;
  if (bits & 4) mods |= kbCtrlShift;
  return mods;
}

// The CP437 byte of a code point, 0 when it has none.
std::uint8_t Cp437ByteOf(char32_t cp) {
  // Built once, on the first call, and then searched in order. ASCII never gets here, since Ground
  // handles it, so the table starts at 0x80. It stops at 0xFE, so 0xFF is never returned.
  static const auto table = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 127> t{};
    for (int b = 0x80; b <= 0xFE; ++b)
      t[static_cast<std::size_t>(b - 0x80)] = {Cp437CodePoint(static_cast<std::uint8_t>(b)),
                                               static_cast<std::uint8_t>(b)};
    return t;
  }();
  for (const auto& [point, byte] : table)
    if (point == cp) return byte;
  return 0;
}

}  // namespace

void InputDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    switch (state_) {
      case State::kGround:
        Ground(b, out);
        break;
      case State::kEscape:
        Escape(b, out);
        break;
      case State::kCsi:
        Csi(b, out);
        break;
      case State::kSs3:
        Ss3(b, out);
        break;
      case State::kLinuxF:
        // Reset comes first, so that a byte outside 'A' to 'E' is read by Ground as ordinary input
        // and can open a new sequence.
        Reset();
        if (b >= 'A' && b <= 'E') {
          Key(FunctionCode(b - 'A' + 1, 0), 0, out);
        } else {
          Ground(b, out);
        }
        break;
      case State::kX10:
        // The three bytes are taken whatever their value, control bytes included, because they are
        // data. Each is offset by 32: the bytes 0x20 0x21 0x21 are button 0 at column 1, row 1.
        seq_ += static_cast<char>(b);
        if (seq_.size() == 3) {
          const int cb = static_cast<std::uint8_t>(seq_[0]) - 32;
          const int x = static_cast<std::uint8_t>(seq_[1]) - 32;
          const int y = static_cast<std::uint8_t>(seq_[2]) - 32;
          Reset();
          // A legacy release is low bits 3 without the motion (32) or wheel (64) bit. It doesn't
          // say which button went up.
          if (cb >= 0) Mouse(cb, x, y, (cb & (3 | 32 | 64)) == 3, out);
        }
        break;
      case State::kApc:
      case State::kApcEsc:
        Apc(b, out);
        break;
      case State::kUtf8:
        // Not a continuation byte: the unfinished character is dropped, but this byte is kept and
        // read afresh.
        if ((b & 0xC0) != 0x80) {
          Reset();
          Ground(b, out);
          break;
        }
        // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29
        // is 0xE9. A character without a CP437 byte produces no event.
        utf8_ = (utf8_ << 6) | (b & 0x3F);
        if (--utf8_left_ == 0) {
          Reset();
          if (const std::uint8_t cp437 = Cp437ByteOf(utf8_)) Key(cp437, 0, out);
        }
        break;
    }
  }
}

void InputDecoder::Timeout(std::vector<InputEvent>& out) {
  // Both are saved before Reset, which clears them. Only an introducer with nothing after it can
  // have been an Alt key; with more bytes collected it was a broken sequence.
  const State was = state_;
  const bool bare = seq_.empty();
  Reset();
  if (was == State::kEscape) Key(kbEsc, 0, out);
  if (was == State::kCsi && bare) Key(AltKeyCode('['), kbAltShift, out);
  if (was == State::kSs3 && bare) Key(AltKeyCode('O'), kbAltShift | kbShift, out);
  if (was == State::kApc && command_length_ == 0) Key(AltKeyCode('_'), kbAltShift, out);
}

void InputDecoder::Apc(std::uint8_t b, std::vector<InputEvent>& out) {
  if (state_ == State::kApcEsc) {
    Reset();
    if (b != '\\') Escape(b, out);  // no terminator: a new sequence began
    return;
  }
  // Only the first byte after ESC _ is tested, as command_length_ is still 0 then. An ESC there
  // also takes this path, so Alt-_ followed by another sequence loses nothing.
  if (command_length_ == 0 && b != 'G') {  // not kitty's: Alt-_ and then a key
    Reset();
    Key(AltKeyCode('_'), kbAltShift, out);
    return Ground(b, out);
  }
  if (b == 0x1B) {
    state_ = State::kApcEsc;
    return;
  }
  // Counts the command's bytes, the 'G' included, without storing them. Leaving the length above 0
  // also tells Timeout that this was no Alt-_.
  if (++command_length_ > kMaxCommand) Reset();
}

void InputDecoder::Key(std::uint16_t code, std::uint8_t modifiers, std::vector<InputEvent>& out) {
  InputEvent e;
  e.kind = InputKind::kKey;
  e.key_code = code;
  e.modifiers = modifiers;
  out.push_back(e);
}

void InputDecoder::Ground(std::uint8_t b, std::vector<InputEvent>& out) {
  switch (b) {
    case 0x1B:
      state_ = State::kEscape;
      return;
    case 0x0D:
      return Key(kbEnter, 0, out);
    case 0x09:
      return Key(kbTab, 0, out);
    case 0x08:
    case 0x7F:
      return Key(kbBack, 0, out);
    case 0x0A:
      return Key(kbCtrlEnter, kbCtrlShift, out);
    default:
      break;
  }
  // Setting bit 0x40 gives the key's character: 0x01 becomes 'A', scan code 0x1E, so Ctrl-A is
  // 0x1E01. Tab, Enter, Backspace and ESC share this range and must be handled before it.
  if (b < 0x20) {  // Ctrl with a letter or one of @ [ \ ] ^ _: that key's scan code
    const std::uint8_t key = ScanCodeOf(static_cast<std::uint8_t>(b | 0x40));
    return Key(static_cast<std::uint16_t>((key << 8) | b), kbCtrlShift, out);
  }
  // Modifiers stay 0 even for a capital letter: the byte alone carries the shifted character, as
  // in 0x1E41 for 'A'.
  if (b < 0x7F) return Key(static_cast<std::uint16_t>((ScanCodeOf(b) << 8) | b), 0, out);
  // UTF-8: lead bytes of two to four bytes; anything else on its own is dropped.
  if (b >= 0xC2 && b <= 0xF4) {
    // The lead byte tells how many continuation bytes follow, and its mask keeps only the payload
    // bits.
    utf8_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    utf8_ = b & (b < 0xE0 ? 0x1F : b < 0xF0 ? 0x0F : 0x07);
    state_ = State::kUtf8;
  }
}

void InputDecoder::Escape(std::uint8_t b, std::vector<InputEvent>& out) {
  Reset();
  switch (b) {
    case '[':
      state_ = State::kCsi;
      return;
    case 'O':
      state_ = State::kSs3;
      return;
    case '_':
      state_ = State::kApc;
      command_length_ = 0;
      return;
    case 0x1B:  // Esc pressed twice
      // The first ESC is now known to be a key. The second stays pending, since it may open a
      // sequence of its own.
      Key(kbEsc, 0, out);
      state_ = State::kEscape;
      return;
    case 0x7F:
    case 0x08:
      return Key(kbAltBack, kbAltShift, out);
    case 0x0D:
      return Key(kbAltEnter, kbAltShift, out);
    case 0x09:
      return Key(kbAltTab, kbAltShift, out);
    default:
      break;
  }
  if (b >= 0x20 && b < 0x7F) {
    // A terminal sends Alt-Shift-X as ESC X. AltKeyCode gives both cases the same code, so Shift
    // must be told through the modifiers.
    const bool upper = b >= 'A' && b <= 'Z';
    return Key(AltKeyCode(b), static_cast<std::uint8_t>(kbAltShift | (upper ? kbShift : 0)), out);
  }
  // Control bytes not listed above and bytes from 0x80 up don't combine with Alt: they become an
  // Esc key followed by whatever Ground makes of the byte.
  Key(kbEsc, 0, out);
  Ground(b, out);
}

void InputDecoder::Csi(std::uint8_t b, std::vector<InputEvent>& out) {
  if (b == 0x1B) {  // broken off: a new sequence starts
    Reset();
    state_ = State::kEscape;
    return;
  }
  if (b < 0x20 || b > 0x7E) {
    Reset();
    return Ground(b, out);
  }
  // Tested only directly after the introducer. Later in a sequence, '[' and 'M' are final bytes,
  // as 'M' is in an SGR mouse report.
  if (seq_.empty() && b == '[') {
    state_ = State::kLinuxF;
    return;
  }
  if (seq_.empty() && b == 'M') {
    state_ = State::kX10;
    return;
  }
  // A '$' ends rxvt's Shift sequences such as ESC [ 3 $, but it is an intermediate byte in private
  // replies like ESC [ ? 7 ; 1 $ y. The first collected byte tells them apart.
  const bool final = b >= 0x40 || (b == '$' && !seq_.empty() && seq_[0] >= '0' && seq_[0] <= ';');
  if (!final) {
    if (seq_.size() < kMaxSequence) {
      seq_ += static_cast<char>(b);
    } else {
      seq_[0] = '\x7f';  // too long: marked, and dropped at its final byte
    }
    return;
  }
  if (!seq_.empty() && seq_[0] == '\x7f') return Reset();
  // Dispatch must run before Reset, because it reads the parameters from seq_.
  DispatchCsi(static_cast<char>(b), out);
  Reset();
}

void InputDecoder::Ss3(std::uint8_t b, std::vector<InputEvent>& out) {
  if (b == 0x1B) {
    Reset();
    state_ = State::kEscape;
    return;
  }
  if (b >= '0' && b <= '9' && seq_.size() < 3) {
    seq_ += static_cast<char>(b);
    return;
  }
  // Some terminals put the modifier between ESC O and the final byte: ESC O 5 P is Ctrl-F1. It
  // must be read before Reset clears seq_.
  const std::uint8_t mods = seq_.empty() ? 0 : ModifiersOf(ParamsOf(seq_)[0]);
  Reset();
  const char final = static_cast<char>(b);
  if (const auto nav = CursorNav(final)) return Key(NavCode(*nav, mods), mods, out);
  if (const auto nav = RxvtArrow(final))  // rxvt: Ctrl with the arrows
    return Key(NavCode(*nav, kbCtrlShift), kbCtrlShift, out);
  switch (b) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key(FunctionCode(b - 'P' + 1, mods), mods, out);
    case 'M':
      return Key(kbEnter, mods, out);
    case 'X':
      return Ground('=', out);
    default:
      break;
  }
  if (b >= 'j' && b <= 'y') {  // the keypad in application mode
    static constexpr char kKeypad[] = "*+,-./0123456789";
    // 'j' to 'y' index the string directly, so 'p' (offset 6) is '0'. Passing the character to
    // Ground gives it the same code as the typed key.
    return Ground(static_cast<std::uint8_t>(kKeypad[b - 'j']), out);
  }
  if (b < 0x20 || b > 0x7E) Ground(b, out);
}

std::vector<int> InputDecoder::ParamsOf(std::string_view text) {
  // Starts with one 0, so element 0 exists even for empty text. "1;5" gives {1, 5}, and ";5" gives
  // {0, 5}.
  std::vector<int> params(1, 0);
  for (char c : text) {
    if (c == ';' || c == ':') {
      // Parameters past the eighth are ignored.
      if (params.size() >= 8) break;
      params.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& p = params.back();
      // Digits stop counting once the value reaches 1000000, so it stays below 10000000 and can't
      // overflow an int.
      if (p < 1000000) p = p * 10 + (c - '0');
    }
  }
  return params;
}

void InputDecoder::DispatchCsi(char final, std::vector<InputEvent>& out) {
  if (!seq_.empty() && seq_[0] == '<') {
    if (final != 'M' && final != 'm') return;
    const std::vector<int> p = ParamsOf(std::string_view(seq_).substr(1));
    if (p.size() != 3) return;
    return Mouse(p[0], p[1], p[2], final == 'm', out);
  }
  // This must come before the final byte is looked at: a device-attributes reply such as ESC [ ? 6
  // 2 c ends in 'c', which RxvtArrow would take for Shift-Right.
  for (char c : seq_)
    if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return;  // private or unknown
  const std::vector<int> p = ParamsOf(seq_);
  const std::uint8_t mods = p.size() > 1 ? ModifiersOf(p[1]) : 0;
  if (const auto nav = CursorNav(final)) return Key(NavCode(*nav, mods), mods, out);
  if (const auto nav = RxvtArrow(final))  // rxvt: Shift with the arrows
    return Key(NavCode(*nav, kbShift), kbShift, out);
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@': {
      // With '~' the modifiers come from the second parameter; rxvt's other three endings state
      // them by themselves.
      const std::uint8_t m = final == '~'   ? mods
                             : final == '$' ? kbShift
                             : final == '^' ? kbCtrlShift
                                            : static_cast<std::uint8_t>(kbCtrlShift | kbShift);
      const int n = p[0];
      if (n == 1 || n == 7) return Key(NavCode(kHome, m), m, out);
      if (n == 2) return Key(NavCode(kIns, m), m, out);
      if (n == 3) return Key(NavCode(kDel, m), m, out);
      if (n == 4 || n == 8) return Key(NavCode(kEnd, m), m, out);
      if (n == 5) return Key(NavCode(kPgUp, m), m, out);
      if (n == 6) return Key(NavCode(kPgDn, m), m, out);
      // The numbering skips 16 and 22, hence three offsets: 15 is F5, 17 is F6, 21 is F10 and 23
      // is F11.
      if (n >= 11 && n <= 15) return Key(FunctionCode(n - 10, m), m, out);
      if (n >= 17 && n <= 21) return Key(FunctionCode(n - 11, m), m, out);
      if (n == 23 || n == 24) return Key(FunctionCode(n - 12, m), m, out);
      return;
    }
    case 'P':
      return Key(FunctionCode(1, mods), mods, out);
    case 'Q':
      return Key(FunctionCode(2, mods), mods, out);
    case 'S':
      return Key(FunctionCode(4, mods), mods, out);
    case 'R':
      // xterm sends F3 with modifiers as ESC [ 1 ; m R, which reads like a cursor position in
      // row 1: it is a position only when one was asked for, or when it cannot be F3.
      if (p.size() != 2) return;
      // With no answer awaited, ESC [ 1 ; 5 R is Ctrl-F3. With one awaited, it is column 5 of row
      // 1.
      if (expected_positions_ == 0 && p[0] == 1 && mods != 0)
        return Key(FunctionCode(3, mods), mods, out);
      // An awaited answer is used up even when its coordinates are then rejected.
      if (expected_positions_ > 0) --expected_positions_;
      if (p[0] < 1 || p[1] < 1) return;
      {
        InputEvent e;
        e.kind = InputKind::kCursorPosition;
        // The answer gives the row first. Both stay 1-based, unlike mouse positions.
        e.x = p[1];
        e.y = p[0];
        out.push_back(e);
      }
      return;
    case 'Z':
      return Key(kbShiftTab, kbShift, out);
    default:
      return;  // focus reports, paste brackets and the like
  }
}

void InputDecoder::Mouse(int b, int x, int y, bool release, std::vector<InputEvent>& out) {
  // Reports count cells from 1, so 0 or less is no position. Button codes with bit 128 set are
  // ignored.
  if (x < 1 || y < 1 || b < 0 || (b & 128)) return;
  InputEvent e;
  e.x = x - 1;
  e.y = y - 1;
  if (b & 4) e.modifiers |= kbShift;
  if (b & 8) e.modifiers |= kbAltShift;
  if (b & 16) e.modifiers |= kbCtrlShift;
  const int low = b & 3;
  if (b & 64) {
    // Wheel codes 64 and 65 are up and down; 66 and 67 produce nothing. The wheel leaves held_
    // alone.
    if (release || low > 1) return;
    e.kind = low == 0 ? InputKind::kWheelUp : InputKind::kWheelDown;
    out.push_back(e);
    return;
  }
  // Terminals number the buttons left, middle, right, which is not the order of the mb bits. Low
  // bits 3 name no button.
  static constexpr std::uint8_t kBit[4] = {mbLeftButton, mbMiddleButton, mbRightButton, 0};
  const std::uint8_t bit = kBit[low];
  if (b & 32) {
    // Motion that names no button means none is held, which also clears a button whose release
    // never arrived.
    if (bit == 0) held_ = 0;
    e.kind = InputKind::kMouseMove;
    e.buttons = static_cast<std::uint8_t>(held_ | bit);
  } else if (release) {
    // An SGR release names its button and clears that one only; a legacy release has low bits 3
    // and clears them all.
    held_ = bit == 0 ? 0 : static_cast<std::uint8_t>(held_ & ~bit);
    e.kind = InputKind::kMouseUp;
    e.buttons = held_;
  } else {
    if (bit == 0) return;
    held_ |= bit;
    e.kind = InputKind::kMouseDown;
    e.buttons = held_;
  }
  out.push_back(e);
}

}  // namespace console
