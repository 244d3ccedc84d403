// ANSI art and plain text: the art reader, at the width asked for or SAUCE's, else 80 columns.
#include <string>

#include "formats/art_reader.h"
#include "formats/format.h"

namespace formats {

namespace {

constexpr int kColumns = 80;

void LoadAnsi(const LoadInput& in, Loaded& out) {
  LoadAnsiBytes(in.bytes, in.width > 0 ? in.width : kColumns, in.max_cells, in.ice, out);
}

constexpr std::string_view kAnsiExtensions[] = {"ans", "ice", "drk", "cia"};
constexpr std::string_view kTextExtensions[] = {"asc", "nfo", "diz", "txt"};

}  // namespace

// A false result from ReadAnsiArt is not an error here: the canvas stays as it was filled,
// out.error is left alone, and the note tells the height reached.
void LoadAnsiBytes(std::span<const std::uint8_t> bytes, int width, std::size_t max_cells, bool ice,
                   Loaded& out) {
  if (!ReadAnsiArt(bytes, {.width = width, .max_cells = max_cells, .ice = ice}, out.canvas))
    AddNote(out.canvas, "picture cut at " + std::to_string(out.canvas.height) + " rows");
}

// This row and the text row have no magic, SAUCE test or hint, and share one loader; they differ
// only in kind, name and extensions.
const Format kAnsiFormat = {ArtKind::kAnsi, "ANSI",  kAnsiExtensions, nullptr,
                            nullptr,        nullptr, LoadAnsi};
const Format kTextFormat = {ArtKind::kText, "text",  kTextExtensions, nullptr,
                            nullptr,        nullptr, LoadAnsi};

}  // namespace formats
