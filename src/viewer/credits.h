// The rotating credits on the top row: one of three texts at a time, with a three-cell highlight
// that runs from its right end to its left, one column per frame, at least 300 ms apart.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "support/bytestring.h"

// Text 1 names the program and is also the exit banner; text 2 ends in two blanks. Each literal
// keeps its terminating zero byte, which the highlight shows one column past a text.
inline constexpr std::array<std::string_view, 3> CreditLines = {
    "[ quire - a full-screen ANSI viewer ]",
    "[ hello to all artists and sceners! ]  ",
    "[ arrows scroll the art, Esc leaves ]",
};

// Text n (1 to 3) of CreditLines.
inline std::string_view CreditText(int n) {
  return CreditLines[static_cast<std::size_t>(n - 1)];
}

// The clock reading taken right after the last frame, the text shown (1 to 3), and the
// highlight's centre: its column and the index of the character under it.
extern std::int32_t CreditTick;
extern std::uint8_t CreditIndex;
extern std::uint8_t HighlightPos;

inline constexpr std::int32_t kCreditPeriodMs = 300;

// Menu-bar colour indexes: menu text, disabled text, shortcut letter.
inline constexpr std::uint8_t kCreditTextColour = 1;
inline constexpr std::uint8_t kCreditEdgeColour = 2;
inline constexpr std::uint8_t kCreditCentreColour = 3;

// Whether a frame is due at now: at least 300 ms either way from CreditTick, so a clock that went
// back draws at once.
bool CreditFrameDue(std::int32_t now);
// Milliseconds from now until the next frame is due (0: it is due), so an idle loop can sleep
// until then.
int CreditDueInMs(std::int32_t now);

// Draws one frame through write(column, text, colour index) on the bar's top row, then moves the
// highlight on (and to the next text at the left end). Allocates nothing.
template <class WriteFn>
void DrawCreditFrame(WriteFn&& write) {
  const std::string_view text = CreditText(CreditIndex);
  const auto at = [&](int i) -> std::uint8_t {
    // One past the end is the text's terminating zero.
    return i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : 0;
  };
  write(0, ByteString(text), kCreditTextColour);
  const int pos = HighlightPos;
  const std::uint8_t colours[3] = {kCreditEdgeColour, kCreditCentreColour, kCreditEdgeColour};
  for (int k = 0; k < 3; ++k) {
    ByteString cell;
    cell.push_back(at(pos - 1 + k));
    write(pos - 1 + k, cell, colours[k]);
  }
  if (--HighlightPos == 0) {
    if (++CreditIndex > 3) CreditIndex = 1;
    HighlightPos = static_cast<std::uint8_t>(CreditText(CreditIndex).size() - 1);
  }
}

// One idle call's credit work: reads clock, and when a frame is due draws it and takes a fresh
// reading into CreditTick.
template <class ClockFn, class WriteFn>
void RotateCredits(ClockFn&& clock, WriteFn&& write) {
  if (!CreditFrameDue(clock())) return;
  DrawCreditFrame(write);
  CreditTick = clock();
}
