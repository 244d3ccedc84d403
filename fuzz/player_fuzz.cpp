// Any bytes, played onto a console: the interpreter and the console kit must keep the cursor in
// the window and must never let a byte of the input reach the terminal as a control code.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/recording_sink.h"
#include "player/interpreter.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The terminal may receive ESC sequences the kit built and the bell; no other control byte.
void CheckOutput(std::string_view out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x07) continue;
    if (b == 0x1B) {
      Check(i + 1 < out.size());
      if (out[i + 1] != '[') continue;  // ESC D, ESC 7 and the like: one byte follows
      std::size_t j = i + 2;
      while (j < out.size() && (out[j] == '?' || out[j] == ';' || (out[j] >= '0' && out[j] <= '9')))
        ++j;
      Check(j < out.size() && out[j] >= 0x40 && out[j] <= 0x7E);
      i = j;
      continue;
    }
    Check(b >= 0x20 && b != 0x7F);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the window, so narrow, tall and wide consoles all get played on.
  const int width = size > 0 ? 1 + data[0] % 132 : 80;
  const int height = size > 1 ? 1 + data[1] % 60 : 25;
  console::RecordingSink backend(size > 2 && (data[2] & 1));
  console::Console con(backend, width, height);
  player::Interpreter interpreter(con);
  for (std::size_t i = 0; i < size; ++i) {
    interpreter.PlayByte(data[i]);
    Check(con.ConsoleCol() >= 1 && con.ConsoleCol() <= width);
    Check(con.ConsoleRow() >= 1 && con.ConsoleRow() <= height);
  }
  CheckOutput(backend.Bytes());
  return 0;
}
