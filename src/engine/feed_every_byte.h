// The plain reading a load must equal: the bytes one at a time through InterpretByte, with the
// line-end rule (a CR or LF breaks the line and pairs with one CR or LF right after it) and the
// end-of-file mark ending the bytes. Tests and the fuzzer judge LoadFile's short cuts by it.
#pragma once

#include <cstdint>
#include <span>

#include "engine/picture.h"

inline void FeedEveryByte(TPicture& picture, std::span<const std::uint8_t> bytes) {
  bool line_end = false;
  for (const std::uint8_t ch : bytes) {
    if (ch == 0x1A) break;
    const bool breaks = ch == '\r' || ch == '\n';
    if (!breaks) picture.InterpretByte(ch);
    line_end = breaks && !line_end;
    if (line_end) picture.LineBreak();
  }
}
