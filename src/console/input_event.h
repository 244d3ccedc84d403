// What the terminal's input means to a program: keys with PC key codes, mouse reports, the
// answer to a cursor query, and what the driver itself notices (a new size, a resume after a
// stop). The input decoder makes the first three from bytes; the driver adds the rest.
#pragma once

#include <cstdint>

namespace console {

// Modifier bits, as the PC keyboard's shift state has them.
inline constexpr std::uint8_t kShiftMod = 0x03;  // either shift key
inline constexpr std::uint8_t kCtrlMod = 0x04;
inline constexpr std::uint8_t kAltMod = 0x08;

// Mouse buttons.
inline constexpr std::uint8_t kLeftButton = 0x01;
inline constexpr std::uint8_t kRightButton = 0x02;
inline constexpr std::uint8_t kMiddleButton = 0x04;

enum class InputKind : std::uint8_t {
  kKey,             // key_code (character in its low byte), modifiers
  kMouseDown,       // x, y, buttons (the one pressed), modifiers
  kMouseUp,         // x, y, buttons (those still held), modifiers
  kMouseMove,       // x, y, buttons held
  kWheelUp,         // x, y, modifiers
  kWheelDown,       // x, y, modifiers
  kCursorPosition,  // x, y: 1-based column and row, as the terminal answered
  kResize,          // x, y: the terminal's new width and height (from the driver)
  kResume,          // the program was continued after a stop: everything must be drawn again
};

struct InputEvent {
  InputKind kind = InputKind::kKey;
  // The PC key code: scan code in the high byte, character in the low one (Esc 0x011B, Up
  // 0x4800, Ctrl-PgUp 0x8400, 'a' 0x1E61). A printable key the PC has no scan code for has only
  // its character code.
  std::uint16_t key_code = 0;
  std::uint8_t modifiers = 0;
  std::uint8_t buttons = 0;
  // Mouse position: 0-based screen column and row.
  int x = 0, y = 0;
  // Milliseconds on the driver's clock when the event was read (0 from the decoder); the
  // framework tells double clicks and auto-repeat from it.
  std::uint32_t when = 0;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace console
