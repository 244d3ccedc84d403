// What the terminal's input means to a program: keys with PC key codes, mouse reports, the
// answer to a cursor query, and what the driver itself notices (a new size, a resume after a
// stop). The input decoder makes the first three from bytes; the driver adds the rest.
#pragma once

#include <cstdint>

#include "console/keys.h"

namespace console {

enum class InputKind : std::uint8_t {
  kKey,             // key_code (character in its low byte), modifiers
  kMouseDown,       // x, y, buttons (those held, the one pressed among them), modifiers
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
  // The PC key code (keys.h): scan code in the high byte, character in the low one ('a'
  // 0x1E61). A printable key the PC has no scan code for has only its character code.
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
