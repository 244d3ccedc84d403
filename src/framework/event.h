// An event as views see it: a key, a mouse action, a command or a broadcast.
#pragma once

#include <cstdint>

#include "framework/constants.h"
#include "framework/geometry.h"

struct TKeyDownEvent {
  std::uint16_t KeyCode = 0;         // scan code high, character low
  std::uint8_t CharCode = 0;         // the character (KeyCode's low byte)
  std::uint8_t ControlKeyState = 0;  // kbShift, kbCtrlShift, kbAltShift
};

struct TMouseEvent {
  TPoint Where;  // screen column and row (views convert with MakeLocal)
  std::uint8_t Buttons = 0;
  std::uint8_t EventFlags = 0;  // meMouseMoved, meDoubleClick
  std::uint8_t Wheel = 0;       // mwUp, mwDown for evMouseWheel
};

struct TMessageEvent {
  std::uint16_t Command = 0;
  void* InfoPtr = nullptr;
  int InfoInt = 0;
};

struct TEvent {
  std::uint16_t What = evNothing;
  TKeyDownEvent KeyDown;
  TMouseEvent Mouse;
  TMessageEvent Message;
};
