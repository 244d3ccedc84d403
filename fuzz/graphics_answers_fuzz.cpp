// Any bytes as a terminal's answers to the graphics queries: the parser never crashes, keeps as
// keys only bytes it was given (in their order), and the decision holds nothing out of range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/graphics_support.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const console::GraphicsAnswers answers = console::ParseGraphicsAnswers(bytes);
  std::size_t at = 0;
  for (const char c : answers.keys) {
    at = bytes.find(c, at);
    Check(at != std::string_view::npos);
    ++at;
  }
  const console::GraphicsSupport g = console::DecideGraphics(
      {.term = "xterm"}, &answers, size > 0 ? data[0] : 0, static_cast<int>(size % 600));
  Check(g.cell_width >= 0 && g.cell_width <= 256 && g.cell_height >= 0 && g.cell_height <= 512);
  Check(g.sixel_max_width >= 0 && g.sixel_max_height >= 0 && g.colour_registers >= 0);
  Check(g.protocol == console::ImageProtocol::kNone || g.answered);
  return 0;
}
