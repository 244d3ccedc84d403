/*
 * Streams a canvas as JSON through one line buffer reused for every row, stopping at the first
 * short write. On failure, what was already written stays in the stream.
 */
#include "formats/json_writer.h"

#include <string>
#include <vector>

#include "engine/hex_text.h"

namespace formats {

bool WriteCanvasJson(const Canvas& canvas, std::FILE* out) {
  const std::string fill = std::to_string(canvas.fill_attr);
  std::string head = "{\"cursor\":[0," + std::to_string(canvas.height) + "],\"textAttr\":" + fill +
                     ",\"fillAttr\":" + fill + ",\"rows\":[";
  bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size();
  // Two bytes a cell: 80 columns make 160 bytes, 320 hex digits and a 323 byte line buffer.
  const std::size_t row_bytes = static_cast<std::size_t>(canvas.width) * 2;
  // A row's hex between its quotes, with the comma before it.
  std::vector<char> line(row_bytes * 2 + 3);
  for (int y = 0; y < canvas.height && ok; ++y) {
    std::size_t n = 0;
    if (y > 0) line[n++] = ',';
    line[n++] = '"';
    hex_text::Write(line.data() + n, canvas.cells.data() + static_cast<std::size_t>(y) * row_bytes,
                    row_bytes);
    n += row_bytes * 2;
    line[n++] = '"';
    ok = std::fwrite(line.data(), 1, n, out) == n;
  }
  const std::string tail = "]}\n";
  // Flushing brings out errors that buffered writes have not reported yet.
  return ok && std::fwrite(tail.data(), 1, tail.size(), out) == tail.size() &&
         std::fflush(out) == 0;
}

}  // namespace formats
