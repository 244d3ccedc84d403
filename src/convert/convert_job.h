// One file's conversion: read it, load its picture, write the chosen format to an open stream.
// Runs in a worker process (see worker_pool.h), so the engine's run-time errors end that worker
// only; nothing of one file's conversion is left for the next.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "convert/convert_options.h"
#include "formats/archive.h"
#include "formats/bitmap_font.h"

namespace convert {

// The most bytes an input may have, as an archive's entry: more is refused, never read.
inline constexpr std::uint64_t kInputLimit = formats::ArchiveLimits{}.entry_bytes;

// false with why in error when the file could not be converted (out may hold part of it). A
// name of "-" is standard input, here and below. note: what the output could not show (rows
// cut, a font not drawn), empty when nothing.
// font: drawn with in place of the built-in fonts (PNG, and HTML whose page carries the image), or
// null.
bool ConvertFile(const std::string& name, const ConvertOptions& options, const formats::Font* font,
                 std::FILE* out, std::string& error, std::string& note);

// The file's SAUCE fields as --info prints them; false with why in error when it cannot be read.
bool FileInfo(const std::string& name, std::string& text, std::string& error);

// Where a file's conversion goes in dir: its name without directories and last extension, then
// the format's extension; standard input's is "stdin".
std::string OutputName(const std::string& dir, const std::string& file, Target target);

}  // namespace convert
