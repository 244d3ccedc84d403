// The framework's numbers: event kinds, commands, view states and options, grow
// modes and the flags of windows, scroll bars, message boxes and buttons. The values are the
// ones programs written for the classic text-mode framework use, so code and habits carry over.
#pragma once

#include <cstdint>

#include "console/keys.h"

// Key codes, shift-state bits and mouse buttons are the console kit's, under the names the
// classic framework gives them.
using console::keys::kbAlt0;
using console::keys::kbAlt1;
using console::keys::kbAlt2;
using console::keys::kbAlt3;
using console::keys::kbAlt4;
using console::keys::kbAlt5;
using console::keys::kbAlt6;
using console::keys::kbAlt7;
using console::keys::kbAlt8;
using console::keys::kbAlt9;
using console::keys::kbAltBack;
using console::keys::kbAltDel;
using console::keys::kbAltDown;
using console::keys::kbAltEnd;
using console::keys::kbAltEnter;
using console::keys::kbAltF1;
using console::keys::kbAltF11;
using console::keys::kbAltF3;
using console::keys::kbAltHome;
using console::keys::kbAltIns;
using console::keys::kbAltLeft;
using console::keys::kbAltPgDn;
using console::keys::kbAltPgUp;
using console::keys::kbAltRight;
using console::keys::kbAltShift;
using console::keys::kbAltTab;
using console::keys::kbAltUp;
using console::keys::kbAltX;
using console::keys::kbBack;
using console::keys::kbCenter;
using console::keys::kbCtrlCenter;
using console::keys::kbCtrlDel;
using console::keys::kbCtrlDown;
using console::keys::kbCtrlEnd;
using console::keys::kbCtrlEnter;
using console::keys::kbCtrlF1;
using console::keys::kbCtrlF11;
using console::keys::kbCtrlF12;
using console::keys::kbCtrlF2;
using console::keys::kbCtrlF3;
using console::keys::kbCtrlF5;
using console::keys::kbCtrlHome;
using console::keys::kbCtrlIns;
using console::keys::kbCtrlLeft;
using console::keys::kbCtrlPgDn;
using console::keys::kbCtrlPgUp;
using console::keys::kbCtrlRight;
using console::keys::kbCtrlShift;
using console::keys::kbCtrlUp;
using console::keys::kbDel;
using console::keys::kbDown;
using console::keys::kbEnd;
using console::keys::kbEnter;
using console::keys::kbEsc;
using console::keys::kbF1;
using console::keys::kbF10;
using console::keys::kbF11;
using console::keys::kbF12;
using console::keys::kbF2;
using console::keys::kbF3;
using console::keys::kbF4;
using console::keys::kbF5;
using console::keys::kbF6;
using console::keys::kbF7;
using console::keys::kbF8;
using console::keys::kbF9;
using console::keys::kbHome;
using console::keys::kbIns;
using console::keys::kbLeft;
using console::keys::kbLeftShift;
using console::keys::kbNoKey;
using console::keys::kbPgDn;
using console::keys::kbPgUp;
using console::keys::kbRight;
using console::keys::kbRightShift;
using console::keys::kbShift;
using console::keys::kbShiftF1;
using console::keys::kbShiftF11;
using console::keys::kbShiftF6;
using console::keys::kbShiftTab;
using console::keys::kbSpace;
using console::keys::kbTab;
using console::keys::kbUp;
using console::keys::mbLeftButton;
using console::keys::mbMiddleButton;
using console::keys::mbRightButton;

// Event kinds.
inline constexpr std::uint16_t evNothing = 0x0000;
inline constexpr std::uint16_t evMouseDown = 0x0001;
inline constexpr std::uint16_t evMouseUp = 0x0002;
inline constexpr std::uint16_t evMouseMove = 0x0004;
inline constexpr std::uint16_t evMouseAuto = 0x0008;
inline constexpr std::uint16_t evKeyDown = 0x0010;
inline constexpr std::uint16_t evMouseWheel = 0x0020;
inline constexpr std::uint16_t evCommand = 0x0100;
inline constexpr std::uint16_t evBroadcast = 0x0200;
inline constexpr std::uint16_t evMouse =
    evMouseDown | evMouseUp | evMouseMove | evMouseAuto | evMouseWheel;
inline constexpr std::uint16_t evKeyboard = evKeyDown;
inline constexpr std::uint16_t evMessage = 0xFF00;
// Events routed by position, and those that follow the focus.
inline constexpr std::uint16_t positionalEvents = evMouse;
inline constexpr std::uint16_t focusedEvents = evKeyboard | evCommand;

// Mouse event flags and wheel directions.
inline constexpr std::uint8_t meMouseMoved = 0x01;
inline constexpr std::uint8_t meDoubleClick = 0x02;
inline constexpr std::uint8_t mwUp = 0x01;
inline constexpr std::uint8_t mwDown = 0x02;

// Commands. Those up to 255 can be disabled; those above cannot.
inline constexpr std::uint16_t cmValid = 0;
inline constexpr std::uint16_t cmQuit = 1;
inline constexpr std::uint16_t cmError = 2;
inline constexpr std::uint16_t cmMenu = 3;
inline constexpr std::uint16_t cmClose = 4;
inline constexpr std::uint16_t cmZoom = 5;
inline constexpr std::uint16_t cmResize = 6;
inline constexpr std::uint16_t cmNext = 7;
inline constexpr std::uint16_t cmPrev = 8;
inline constexpr std::uint16_t cmOK = 10;
inline constexpr std::uint16_t cmCancel = 11;
inline constexpr std::uint16_t cmYes = 12;
inline constexpr std::uint16_t cmNo = 13;
inline constexpr std::uint16_t cmDefault = 14;
inline constexpr std::uint16_t cmReceivedFocus = 50;
inline constexpr std::uint16_t cmReleasedFocus = 51;
inline constexpr std::uint16_t cmCommandSetChanged = 52;
inline constexpr std::uint16_t cmScrollBarChanged = 53;
inline constexpr std::uint16_t cmScrollBarClicked = 54;
inline constexpr std::uint16_t cmSelectWindowNum = 55;
inline constexpr std::uint16_t cmGrabDefault = 61;
inline constexpr std::uint16_t cmReleaseDefault = 62;

// View states.
inline constexpr std::uint16_t sfVisible = 0x001;
inline constexpr std::uint16_t sfCursorVis = 0x002;
inline constexpr std::uint16_t sfShadow = 0x008;
inline constexpr std::uint16_t sfActive = 0x010;
inline constexpr std::uint16_t sfSelected = 0x020;
inline constexpr std::uint16_t sfFocused = 0x040;
inline constexpr std::uint16_t sfDragging = 0x080;
inline constexpr std::uint16_t sfDisabled = 0x100;
inline constexpr std::uint16_t sfModal = 0x200;
inline constexpr std::uint16_t sfDefault = 0x400;
inline constexpr std::uint16_t sfExposed = 0x800;

// View options.
inline constexpr std::uint16_t ofSelectable = 0x001;
inline constexpr std::uint16_t ofTopSelect = 0x002;
inline constexpr std::uint16_t ofFirstClick = 0x004;
inline constexpr std::uint16_t ofFramed = 0x008;
inline constexpr std::uint16_t ofPreProcess = 0x010;
inline constexpr std::uint16_t ofPostProcess = 0x020;
inline constexpr std::uint16_t ofTileable = 0x080;
inline constexpr std::uint16_t ofCenterX = 0x100;
inline constexpr std::uint16_t ofCenterY = 0x200;
inline constexpr std::uint16_t ofCentered = ofCenterX | ofCenterY;

// Grow modes: which edges follow the owner's bottom-right corner when the owner's size changes;
// gfGrowRel scales the edges with the owner instead.
inline constexpr std::uint8_t gfGrowLoX = 0x01;
inline constexpr std::uint8_t gfGrowLoY = 0x02;
inline constexpr std::uint8_t gfGrowHiX = 0x04;
inline constexpr std::uint8_t gfGrowHiY = 0x08;
inline constexpr std::uint8_t gfGrowAll = 0x0F;
inline constexpr std::uint8_t gfGrowRel = 0x10;

// Drag modes.
inline constexpr std::uint8_t dmDragMove = 0x01;
inline constexpr std::uint8_t dmDragGrow = 0x02;
inline constexpr std::uint8_t dmLimitLoX = 0x10;
inline constexpr std::uint8_t dmLimitLoY = 0x20;
inline constexpr std::uint8_t dmLimitHiX = 0x40;
inline constexpr std::uint8_t dmLimitHiY = 0x80;
inline constexpr std::uint8_t dmLimitAll = 0xF0;

// Help contexts.
inline constexpr std::uint16_t hcNoContext = 0;
inline constexpr std::uint16_t hcDragging = 1;

// Window flags, palettes and numbers.
inline constexpr std::uint8_t wfMove = 0x01;
inline constexpr std::uint8_t wfGrow = 0x02;
inline constexpr std::uint8_t wfClose = 0x04;
inline constexpr std::uint8_t wfZoom = 0x08;
inline constexpr int wpBlueWindow = 0;
inline constexpr int wpCyanWindow = 1;
inline constexpr int wpGrayWindow = 2;
inline constexpr int dpBlueDialog = 1;
inline constexpr int dpCyanDialog = 2;
inline constexpr int dpGrayDialog = 0;
inline constexpr int wnNoNumber = 0;

// Scroll-bar options and the parts of a bar.
inline constexpr std::uint16_t sbHorizontal = 0x0000;
inline constexpr std::uint16_t sbVertical = 0x0001;
inline constexpr std::uint16_t sbHandleKeyboard = 0x0002;
inline constexpr int sbLeftArrow = 0;
inline constexpr int sbRightArrow = 1;
inline constexpr int sbPageLeft = 2;
inline constexpr int sbPageRight = 3;
inline constexpr int sbUpArrow = 4;
inline constexpr int sbDownArrow = 5;
inline constexpr int sbPageUp = 6;
inline constexpr int sbPageDown = 7;
inline constexpr int sbIndicator = 8;

// Message-box options.
inline constexpr std::uint16_t mfWarning = 0x0000;
inline constexpr std::uint16_t mfError = 0x0001;
inline constexpr std::uint16_t mfInformation = 0x0002;
inline constexpr std::uint16_t mfConfirmation = 0x0003;
inline constexpr std::uint16_t mfYesButton = 0x0100;
inline constexpr std::uint16_t mfNoButton = 0x0200;
inline constexpr std::uint16_t mfOKButton = 0x0400;
inline constexpr std::uint16_t mfCancelButton = 0x0800;
inline constexpr std::uint16_t mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
inline constexpr std::uint16_t mfOKCancel = mfOKButton | mfCancelButton;

// Button flags.
inline constexpr std::uint8_t bfNormal = 0x00;
inline constexpr std::uint8_t bfDefault = 0x01;
inline constexpr std::uint8_t bfLeftJust = 0x02;

// Application palettes.
inline constexpr int apColor = 0;
inline constexpr int apBlackWhite = 1;
inline constexpr int apMonochrome = 2;
