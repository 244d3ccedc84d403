#include "console/input_decoder.h"

#include <array>
#include <optional>

#include "console/cp437.h"

namespace console {
namespace {

// The US keyboard's scan code of each printable ASCII character, from 0x20.
constexpr std::uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

std::uint8_t ScanOf(std::uint8_t ch) {
  return ch >= 0x20 && ch <= 0x7E ? kScan[ch - 0x20] : 0;
}

// Alt with a printable key: the top row has codes of its own, every other key its scan code.
std::uint16_t AltCode(std::uint8_t ch) {
  const std::uint8_t scan = ScanOf(ch);
  if (scan >= 0x02 && scan <= 0x0D) return static_cast<std::uint16_t>((0x78 + scan - 0x02) << 8);
  return static_cast<std::uint16_t>(scan << 8);
}

// The keys of the editing and cursor block: plain (also with shift), with Ctrl, with Alt.
enum Nav { kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kCenter };
constexpr std::uint16_t kNav[][3] = {
    {0x4800, 0x8D00, 0x9800}, {0x5000, 0x9100, 0xA000}, {0x4D00, 0x7400, 0x9D00},
    {0x4B00, 0x7300, 0x9B00}, {0x4700, 0x7700, 0x9700}, {0x4F00, 0x7500, 0x9F00},
    {0x4900, 0x8400, 0x9900}, {0x5100, 0x7600, 0xA100}, {0x5200, 0x9200, 0xA200},
    {0x5300, 0x9300, 0xA300}, {0x4C00, 0x8F00, 0x4C00},
};

std::uint16_t NavCode(Nav key, std::uint8_t mods) {
  if (mods & kAltMod) return kNav[key][2];
  if (mods & kCtrlMod) return kNav[key][1];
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
  if (final >= 'a' && final <= 'd') return CursorNav(static_cast<char>(final - 'a' + 'A'));
  return std::nullopt;
}

// F1 to F12 with the PC's shift, Ctrl and Alt codes.
std::uint16_t FunctionCode(int n, std::uint8_t mods) {
  if (n <= 10) {
    const int base = (mods & kAltMod)     ? 0x68
                     : (mods & kCtrlMod)  ? 0x5E
                     : (mods & kShiftMod) ? 0x54
                                          : 0x3B;
    return static_cast<std::uint16_t>((base + n - 1) << 8);
  }
  const int base = (mods & kAltMod)     ? 0x8B
                   : (mods & kCtrlMod)  ? 0x89
                   : (mods & kShiftMod) ? 0x87
                                        : 0x85;
  return static_cast<std::uint16_t>((base + n - 11) << 8);
}

// xterm's modifier parameter: 1 + shift 1, alt 2, ctrl 4, meta 8.
std::uint8_t ModifiersOf(int param) {
  if (param < 2 || param > 16) return 0;
  const int bits = param - 1;
  std::uint8_t mods = 0;
  if (bits & 1) mods |= kShiftMod;
  if (bits & (2 | 8)) mods |= kAltMod;
  if (bits & 4) mods |= kCtrlMod;
  return mods;
}

// The CP437 byte of a code point, 0 when it has none.
std::uint8_t Cp437ByteOf(char32_t cp) {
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
        Reset();
        if (b >= 'A' && b <= 'E') {
          Key(FunctionCode(b - 'A' + 1, 0), 0, out);
        } else {
          Ground(b, out);
        }
        break;
      case State::kX10:
        seq_ += static_cast<char>(b);
        if (seq_.size() == 3) {
          const int cb = static_cast<std::uint8_t>(seq_[0]) - 32;
          const int x = static_cast<std::uint8_t>(seq_[1]) - 32;
          const int y = static_cast<std::uint8_t>(seq_[2]) - 32;
          Reset();
          if (cb >= 0) Mouse(cb, x, y, (cb & (3 | 32 | 64)) == 3, out);
        }
        break;
      case State::kUtf8:
        if ((b & 0xC0) != 0x80) {
          Reset();
          Ground(b, out);
          break;
        }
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
  const State was = state_;
  const bool bare = seq_.empty();
  Reset();
  if (was == State::kEscape) Key(0x011B, 0, out);
  if (was == State::kCsi && bare) Key(AltCode('['), kAltMod, out);
  if (was == State::kSs3 && bare) Key(AltCode('O'), kAltMod | kShiftMod, out);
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
      return Key(0x1C0D, 0, out);
    case 0x09:
      return Key(0x0F09, 0, out);
    case 0x08:
    case 0x7F:
      return Key(0x0E08, 0, out);
    case 0x0A:
      return Key(0x1C0A, kCtrlMod, out);  // Ctrl-Enter
    case 0x00:
      return Key(0x0300, kCtrlMod, out);
    case 0x1C:
      return Key(0x2B1C, kCtrlMod, out);
    case 0x1D:
      return Key(0x1B1D, kCtrlMod, out);
    case 0x1E:
      return Key(0x071E, kCtrlMod, out);
    case 0x1F:
      return Key(0x0C1F, kCtrlMod, out);
    default:
      break;
  }
  if (b < 0x20) {  // Ctrl and a letter
    return Key(
        static_cast<std::uint16_t>((ScanOf(static_cast<std::uint8_t>('a' + b - 1)) << 8) | b),
        kCtrlMod, out);
  }
  if (b < 0x7F) return Key(static_cast<std::uint16_t>((ScanOf(b) << 8) | b), 0, out);
  // UTF-8: lead bytes of two to four bytes; anything else on its own is dropped.
  if (b >= 0xC2 && b <= 0xF4) {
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
    case 0x1B:  // Esc pressed twice
      Key(0x011B, 0, out);
      state_ = State::kEscape;
      return;
    case 0x7F:
    case 0x08:
      return Key(0x0E00, kAltMod, out);
    case 0x0D:
      return Key(0x1C00, kAltMod, out);
    case 0x09:
      return Key(0xA500, kAltMod, out);
    default:
      break;
  }
  if (b >= 0x20 && b < 0x7F) {
    const bool upper = b >= 'A' && b <= 'Z';
    return Key(AltCode(b), static_cast<std::uint8_t>(kAltMod | (upper ? kShiftMod : 0)), out);
  }
  Key(0x011B, 0, out);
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
  if (seq_.empty() && b == '[') {
    state_ = State::kLinuxF;
    return;
  }
  if (seq_.empty() && b == 'M') {
    state_ = State::kX10;
    return;
  }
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
  const std::uint8_t mods = seq_.empty() ? 0 : ModifiersOf(ParamsOf(seq_)[0]);
  Reset();
  const char final = static_cast<char>(b);
  if (const auto nav = CursorNav(final)) return Key(NavCode(*nav, mods), mods, out);
  if (const auto nav = RxvtArrow(final))  // rxvt: Ctrl with the arrows
    return Key(NavCode(*nav, kCtrlMod), kCtrlMod, out);
  switch (b) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key(FunctionCode(b - 'P' + 1, mods), mods, out);
    case 'M':
      return Key(0x1C0D, mods, out);
    case 'X':
      return Ground('=', out);
    default:
      break;
  }
  if (b >= 'j' && b <= 'y') {  // the keypad in application mode
    static constexpr char kKeypad[] = "*+,-./0123456789";
    return Ground(static_cast<std::uint8_t>(kKeypad[b - 'j']), out);
  }
  if (b < 0x20 || b > 0x7E) Ground(b, out);
}

std::vector<int> InputDecoder::ParamsOf(std::string_view text) {
  std::vector<int> params(1, 0);
  for (char c : text) {
    if (c == ';' || c == ':') {
      if (params.size() >= 8) break;
      params.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& p = params.back();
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
  for (char c : seq_)
    if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return;  // private or unknown
  const std::vector<int> p = ParamsOf(seq_);
  const std::uint8_t mods = p.size() > 1 ? ModifiersOf(p[1]) : 0;
  if (const auto nav = CursorNav(final)) return Key(NavCode(*nav, mods), mods, out);
  if (const auto nav = RxvtArrow(final))  // rxvt: Shift with the arrows
    return Key(NavCode(*nav, kShiftMod), kShiftMod, out);
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@': {
      const std::uint8_t m = final == '~'   ? mods
                             : final == '$' ? kShiftMod
                             : final == '^' ? kCtrlMod
                                            : static_cast<std::uint8_t>(kCtrlMod | kShiftMod);
      const int n = p[0];
      if (n == 1 || n == 7) return Key(NavCode(kHome, m), m, out);
      if (n == 2) return Key(NavCode(kIns, m), m, out);
      if (n == 3) return Key(NavCode(kDel, m), m, out);
      if (n == 4 || n == 8) return Key(NavCode(kEnd, m), m, out);
      if (n == 5) return Key(NavCode(kPgUp, m), m, out);
      if (n == 6) return Key(NavCode(kPgDn, m), m, out);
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
      if (expected_positions_ == 0 && p[0] == 1 && mods != 0)
        return Key(FunctionCode(3, mods), mods, out);
      if (expected_positions_ > 0) --expected_positions_;
      if (p[0] < 1 || p[1] < 1) return;
      {
        InputEvent e;
        e.kind = InputKind::kCursorPosition;
        e.x = p[1];
        e.y = p[0];
        out.push_back(e);
      }
      return;
    case 'Z':
      return Key(0x0F00, kShiftMod, out);
    default:
      return;  // focus reports, paste brackets and the like
  }
}

void InputDecoder::Mouse(int b, int x, int y, bool release, std::vector<InputEvent>& out) {
  if (x < 1 || y < 1 || b < 0 || (b & 128)) return;
  InputEvent e;
  e.x = x - 1;
  e.y = y - 1;
  if (b & 4) e.modifiers |= kShiftMod;
  if (b & 8) e.modifiers |= kAltMod;
  if (b & 16) e.modifiers |= kCtrlMod;
  const int low = b & 3;
  if (b & 64) {
    if (release || low > 1) return;
    e.kind = low == 0 ? InputKind::kWheelUp : InputKind::kWheelDown;
    out.push_back(e);
    return;
  }
  static constexpr std::uint8_t kBit[4] = {kLeftButton, kMiddleButton, kRightButton, 0};
  const std::uint8_t bit = kBit[low];
  if (b & 32) {
    if (bit == 0) held_ = 0;
    e.kind = InputKind::kMouseMove;
    e.buttons = static_cast<std::uint8_t>(held_ | bit);
  } else if (release) {
    held_ = bit == 0 ? 0 : static_cast<std::uint8_t>(held_ & ~bit);
    e.kind = InputKind::kMouseUp;
    e.buttons = held_;
  } else {
    if (bit == 0) return;
    held_ |= bit;
    e.kind = InputKind::kMouseDown;
    e.buttons = bit;
  }
  out.push_back(e);
}

}  // namespace console
