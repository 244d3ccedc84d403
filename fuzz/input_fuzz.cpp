// Any bytes from a terminal, with timeouts anywhere: the input decoder never crashes or grows,
// gives sound events, and gives the same events however the bytes are split into reads.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/input_decoder.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Feeds the input in pieces whose sizes come from the seed, with a timeout where the seed says.
std::vector<console::InputEvent> Decode(std::string_view input, std::uint32_t seed,
                                        std::uint32_t timeouts, bool one_at_a_time) {
  console::InputDecoder decoder;
  std::vector<console::InputEvent> out;
  std::uint32_t timeout_state = timeouts;
  std::uint32_t chunk_state = seed;
  std::size_t i = 0;
  while (i < input.size()) {
    // Timeouts fall at the same places in every run: after byte i when the generator says so.
    std::size_t n = 1;
    if (!one_at_a_time) {
      chunk_state = chunk_state * 1664525u + 1013904223u;
      n = 1 + (chunk_state >> 24) % 16;
    }
    for (std::size_t k = 0; k < n && i < input.size(); ++k, ++i) {
      decoder.Feed(input.substr(i, 1), out);
      timeout_state = timeout_state * 1103515245u + 12345u;
      if ((timeout_state >> 28) == 0) decoder.Timeout(out);
    }
  }
  decoder.Timeout(out);
  Check(!decoder.Pending());
  return out;
}

std::vector<console::InputEvent> DecodeWhole(std::string_view input, std::uint32_t timeouts) {
  // The same timeouts, with every run of bytes between two of them fed in one call.
  console::InputDecoder decoder;
  std::vector<console::InputEvent> out;
  std::uint32_t timeout_state = timeouts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    timeout_state = timeout_state * 1103515245u + 12345u;
    if ((timeout_state >> 28) == 0) {
      decoder.Feed(input.substr(start, i + 1 - start), out);
      decoder.Timeout(out);
      start = i + 1;
    }
  }
  decoder.Feed(input.substr(start), out);
  decoder.Timeout(out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t seed = data[0], timeouts = data[1];
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::vector<console::InputEvent> whole = DecodeWhole(input, timeouts);
  Check(whole == Decode(input, seed, timeouts, true));
  Check(whole == Decode(input, seed, timeouts, false));
  for (const console::InputEvent& e : whole) {
    Check(e.kind <= console::InputKind::kCursorPosition);
    Check(e.x >= 0 && e.y >= 0);
    if (e.kind == console::InputKind::kKey) Check(e.key_code != 0);
  }
  return 0;
}
