// The input vocabulary: PC key codes (scan code in the high byte, character in the low one),
// the keyboard's shift-state bits and the mouse buttons, with the values programs written for the
// classic PC text-mode framework use, so code and habits carry over. The input decoder emits
// these; the framework re-exports them.
#pragma once

#include <cstdint>

namespace console {
inline namespace keys {

// Shift-state bits of key and mouse events.
inline constexpr std::uint8_t kbRightShift = 0x01;
inline constexpr std::uint8_t kbLeftShift = 0x02;
inline constexpr std::uint8_t kbShift = kbLeftShift | kbRightShift;
inline constexpr std::uint8_t kbCtrlShift = 0x04;
inline constexpr std::uint8_t kbAltShift = 0x08;

// Mouse buttons.
inline constexpr std::uint8_t mbLeftButton = 0x01;
inline constexpr std::uint8_t mbRightButton = 0x02;
inline constexpr std::uint8_t mbMiddleButton = 0x04;

// Key codes.
inline constexpr std::uint16_t kbNoKey = 0x0000;
inline constexpr std::uint16_t kbEsc = 0x011B;
inline constexpr std::uint16_t kbBack = 0x0E08;
inline constexpr std::uint16_t kbAltBack = 0x0E00;
inline constexpr std::uint16_t kbTab = 0x0F09;
inline constexpr std::uint16_t kbShiftTab = 0x0F00;
inline constexpr std::uint16_t kbAltTab = 0xA500;
inline constexpr std::uint16_t kbEnter = 0x1C0D;
inline constexpr std::uint16_t kbCtrlEnter = 0x1C0A;
inline constexpr std::uint16_t kbAltEnter = 0x1C00;
inline constexpr std::uint16_t kbSpace = 0x3920;

// The cursor and editing block: plain, with Ctrl, with Alt.
inline constexpr std::uint16_t kbUp = 0x4800;
inline constexpr std::uint16_t kbDown = 0x5000;
inline constexpr std::uint16_t kbLeft = 0x4B00;
inline constexpr std::uint16_t kbRight = 0x4D00;
inline constexpr std::uint16_t kbPgUp = 0x4900;
inline constexpr std::uint16_t kbPgDn = 0x5100;
inline constexpr std::uint16_t kbHome = 0x4700;
inline constexpr std::uint16_t kbEnd = 0x4F00;
inline constexpr std::uint16_t kbIns = 0x5200;
inline constexpr std::uint16_t kbDel = 0x5300;
inline constexpr std::uint16_t kbCenter = 0x4C00;  // the keypad's 5
inline constexpr std::uint16_t kbCtrlUp = 0x8D00;
inline constexpr std::uint16_t kbCtrlDown = 0x9100;
inline constexpr std::uint16_t kbCtrlLeft = 0x7300;
inline constexpr std::uint16_t kbCtrlRight = 0x7400;
inline constexpr std::uint16_t kbCtrlPgUp = 0x8400;
inline constexpr std::uint16_t kbCtrlPgDn = 0x7600;
inline constexpr std::uint16_t kbCtrlHome = 0x7700;
inline constexpr std::uint16_t kbCtrlEnd = 0x7500;
inline constexpr std::uint16_t kbCtrlIns = 0x9200;
inline constexpr std::uint16_t kbCtrlDel = 0x9300;
inline constexpr std::uint16_t kbCtrlCenter = 0x8F00;
inline constexpr std::uint16_t kbAltUp = 0x9800;
inline constexpr std::uint16_t kbAltDown = 0xA000;
inline constexpr std::uint16_t kbAltLeft = 0x9B00;
inline constexpr std::uint16_t kbAltRight = 0x9D00;
inline constexpr std::uint16_t kbAltPgUp = 0x9900;
inline constexpr std::uint16_t kbAltPgDn = 0xA100;
inline constexpr std::uint16_t kbAltHome = 0x9700;
inline constexpr std::uint16_t kbAltEnd = 0x9F00;
inline constexpr std::uint16_t kbAltIns = 0xA200;
inline constexpr std::uint16_t kbAltDel = 0xA300;

// Function keys. F1-F10 and F11-F12 each run on from their first code, in every shift state.
inline constexpr std::uint16_t kbF1 = 0x3B00;
inline constexpr std::uint16_t kbF2 = 0x3C00;
inline constexpr std::uint16_t kbF3 = 0x3D00;
inline constexpr std::uint16_t kbF4 = 0x3E00;
inline constexpr std::uint16_t kbF5 = 0x3F00;
inline constexpr std::uint16_t kbF6 = 0x4000;
inline constexpr std::uint16_t kbF7 = 0x4100;
inline constexpr std::uint16_t kbF8 = 0x4200;
inline constexpr std::uint16_t kbF9 = 0x4300;
inline constexpr std::uint16_t kbF10 = 0x4400;
inline constexpr std::uint16_t kbF11 = 0x8500;
inline constexpr std::uint16_t kbF12 = 0x8600;
inline constexpr std::uint16_t kbShiftF1 = 0x5400;
inline constexpr std::uint16_t kbShiftF6 = 0x5900;
inline constexpr std::uint16_t kbShiftF11 = 0x8700;
inline constexpr std::uint16_t kbCtrlF1 = 0x5E00;
inline constexpr std::uint16_t kbCtrlF2 = 0x5F00;
inline constexpr std::uint16_t kbCtrlF3 = 0x6000;
inline constexpr std::uint16_t kbCtrlF5 = 0x6200;
inline constexpr std::uint16_t kbCtrlF11 = 0x8900;
inline constexpr std::uint16_t kbCtrlF12 = 0x8A00;
inline constexpr std::uint16_t kbAltF1 = 0x6800;
inline constexpr std::uint16_t kbAltF3 = 0x6A00;
inline constexpr std::uint16_t kbAltF11 = 0x8B00;

// Alt with the top row's keys has codes of its own.
inline constexpr std::uint16_t kbAlt1 = 0x7800;
inline constexpr std::uint16_t kbAlt2 = 0x7900;
inline constexpr std::uint16_t kbAlt3 = 0x7A00;
inline constexpr std::uint16_t kbAlt4 = 0x7B00;
inline constexpr std::uint16_t kbAlt5 = 0x7C00;
inline constexpr std::uint16_t kbAlt6 = 0x7D00;
inline constexpr std::uint16_t kbAlt7 = 0x7E00;
inline constexpr std::uint16_t kbAlt8 = 0x7F00;
inline constexpr std::uint16_t kbAlt9 = 0x8000;
inline constexpr std::uint16_t kbAlt0 = 0x8100;
inline constexpr std::uint16_t kbAltX = 0x2D00;

// The US keyboard's scan code of a printable ASCII character (a letter's for either case), 0
// for any other byte.
constexpr std::uint8_t ScanCodeOf(std::uint8_t ch) {
  constexpr std::uint8_t kScan[95] = {
      0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C,
      0x34, 0x35, 0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27,
      0x33, 0x0D, 0x34, 0x35, 0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,
      0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12,
      0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F,
      0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
  };
  return ch >= 0x20 && ch <= 0x7E ? kScan[ch - 0x20] : 0;
}

// The key code of Alt with a printable key: no character; the top row (digits, '-', '=') has
// codes of its own from kbAlt1, every other key its scan code. A letter's code is the same in
// either case.
constexpr std::uint16_t AltKeyCode(std::uint8_t ch) {
  const std::uint8_t scan = ScanCodeOf(ch);
  if (scan >= 0x02 && scan <= 0x0D)
    return static_cast<std::uint16_t>(kbAlt1 + ((scan - 0x02) << 8));
  return static_cast<std::uint16_t>(scan << 8);
}

}  // namespace keys
}  // namespace console
