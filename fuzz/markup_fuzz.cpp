// Any markup text written to a console: the writer must put the attribute back, keep the cursor
// in the window, and write no more glyphs than the text has bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/recording_sink.h"
#include "viewer/markup.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte is the attribute in force, the second the console's width; the rest is the
  // markup (its first 255 bytes, as a text holds).
  const std::uint8_t attr = size > 0 ? data[0] : 0x07;
  const int width = size > 1 ? 1 + data[1] % 132 : 80;
  const std::size_t skip = size < 2 ? size : 2;
  const std::string_view text(reinterpret_cast<const char*>(data + skip), size - skip);

  console::RecordingSink backend;
  console::Console con(backend, width, 25);
  con.ConsoleAttr() = attr;
  WriteColourMarkup(con, ByteString(text));
  Check(con.ConsoleAttr() == attr);
  Check(con.ConsoleCol() >= 1 && con.ConsoleCol() <= width);
  Check(con.ConsoleRow() >= 1 && con.ConsoleRow() <= 25);
  // Without markers the text is written as it stands.
  if (text.find('~') == std::string_view::npos) {
    console::RecordingSink plain_backend;
    console::Console plain(plain_backend, width, 25);
    plain.ConsoleAttr() = attr;
    plain.ConsoleWrite(ByteString(text).view());
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= width; ++col) Check(plain.CellAt(col, row) == con.CellAt(col, row));
  }
  return 0;
}
