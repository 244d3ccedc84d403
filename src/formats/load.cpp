#include "formats/load.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "formats/format.h"

namespace formats {

namespace {

// Every format, in the order their extensions, headers, SAUCE types and hints are asked.
constexpr const Format* kFormats[] = {&kAnsiFormat, &kTextFormat, &kBinFormat, &kXBinFormat,
                                      &kAdfFormat,  &kIdfFormat,  &kTndFormat, &kPcBoardFormat};

constexpr int kMaxWidth = 65535;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The extension after the name's last dot (after its last slash), in lower case.
std::string Extension(std::string_view name) {
  // The directories go first, so a dot in one of them is not taken for the start of an extension.
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : Lower(name.substr(dot + 1));
}

// What a file that is no picture of cells holds, by its first bytes: empty when they say nothing.
std::string_view MagicType(std::span<const std::uint8_t> bytes) {
  struct Magic {
    std::string_view bytes;
    std::size_t at;
    std::string_view type;
  };
  // The first match wins. The ELF entry is written as two literals because E is a hex digit and
  // would otherwise be read as part of the \x7F escape.
  static constexpr Magic kMagic[] = {
      {"\x89PNG", 0, "PNG image"},
      {"GIF8", 0, "GIF image"},
      {"\xFF\xD8\xFF", 0, "JPEG image"},
      {"PK\x03\x04", 0, "ZIP archive"},
      {"PK\x05\x06", 0, "ZIP archive"},
      {"Rar!\x1A\x07", 0, "RAR archive"},
      {"7z\xBC\xAF\x27\x1C", 0, "7z archive"},
      {"\x1F\x8B", 0, "gzip archive"},
      {"-lh", 2, "LHA archive"},
      {"\x60\xEA", 0, "ARJ archive"},
      {"ustar", 257, "tar archive"},
      {"MZ", 0, "DOS or Windows executable"},
      {"\x7F"
       "ELF",
       0, "ELF executable"},
      {"%PDF", 0, "PDF document"},
      {"RIFF", 0, "RIFF audio or video"},
      {"MThd", 0, "MIDI music"},
      {"IMPM", 0, "Impulse Tracker module"},
      {"Extended Module", 0, "FastTracker module"},
      {"OggS", 0, "Ogg audio"},
      {"ID3", 0, "MP3 audio"},
  };
  for (const Magic& m : kMagic)
    if (StartsWith(bytes, m.bytes, m.at)) return m.type;
  return {};
}

// Extensions of files that hold no picture of cells, and what they are.
std::string_view ExtensionType(const std::string& ext) {
  struct Known {
    std::string_view ext;
    std::string_view type;
  };
  static constexpr Known kKnown[] = {
      {"png", "PNG image"},    {"gif", "GIF image"},    {"jpg", "JPEG image"},
      {"jpeg", "JPEG image"},  {"bmp", "BMP image"},    {"pcx", "PCX image"},
      {"lbm", "IFF image"},    {"iff", "IFF image"},    {"tga", "TGA image"},
      {"tif", "TIFF image"},   {"tiff", "TIFF image"},  {"ico", "icon"},
      {"zip", "ZIP archive"},  {"rar", "RAR archive"},  {"7z", "7z archive"},
      {"lzh", "LHA archive"},  {"lha", "LHA archive"},  {"arj", "ARJ archive"},
      {"arc", "ARC archive"},  {"tar", "tar archive"},  {"gz", "gzip archive"},
      {"tgz", "gzip archive"}, {"zoo", "ZOO archive"},  {"exe", "executable"},
      {"com", "executable"},   {"dll", "library"},      {"mod", "MOD music"},
      {"s3m", "S3M music"},    {"xm", "XM music"},      {"it", "IT music"},
      {"mid", "MIDI music"},   {"wav", "WAV audio"},    {"mp3", "MP3 audio"},
      {"ogg", "Ogg audio"},    {"pdf", "PDF document"}, {"fli", "FLI animation"},
      {"flc", "FLC animation"}};
  for (const Known& k : kKnown)
    if (k.ext == ext) return k.type;
  return {};
}

std::string OtherType(std::string_view name, std::span<const std::uint8_t> bytes,
                      const std::optional<SauceRecord>& sauce) {
  // From the surest sign to the weakest: the bytes, then the extension, then what the record
  // claims.
  if (std::string_view magic = MagicType(bytes); !magic.empty()) return std::string(magic);
  if (std::string_view known = ExtensionType(Extension(name)); !known.empty())
    return std::string(known);
  if (sauce)
    return std::string(sauce->FileTypeName()) + " (" + std::string(sauce->DataTypeName()) + ")";
  return "unknown file";
}

const Format* FormatOf(ArtKind kind) {
  for (const Format* format : kFormats)
    if (format->kind == kind) return format;
  return nullptr;
}

// SAUCE's data types of files that are no picture of cells: bitmaps, vectors, audio, archives
// and executables.
bool SauceSaysOther(const SauceRecord& record) {
  switch (record.data_type) {
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
      return true;
    default:
      return false;
  }
}

}  // namespace

ArtKind KindOf(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::string ext = Extension(name);
  for (const Format* format : kFormats)
    for (std::string_view known : format->extensions)
      if (known == ext) return format->kind;
  for (const Format* format : kFormats)
    if (format->magic && format->magic(bytes)) return format->kind;
  if (!MagicType(bytes).empty() || !ExtensionType(ext).empty()) return ArtKind::kOther;
  if (const auto sauce = ReadSauce(bytes).sauce) {
    for (const Format* format : kFormats)
      if (format->sauce && format->sauce(*sauce)) return format->kind;
    if (SauceSaysOther(*sauce)) return ArtKind::kOther;
  }
  for (const Format* format : kFormats)
    if (format->hint && format->hint(bytes)) return format->kind;
  return ArtKind::kAnsi;
}

std::string_view KindName(ArtKind kind) {
  const Format* format = FormatOf(kind);
  return format ? format->name : "other";
}

Loaded LoadArt(std::string_view name, std::span<const std::uint8_t> bytes,
               const LoadOptions& options) {
  Loaded out;
  const SauceSplit split = ReadSauce(bytes);
  out.sauce = split.sauce;
  out.kind = KindOf(name, bytes);
  // A record's widths stop at 65535; so does a width asked for, which keeps its rows small.
  const int width =
      std::min(options.width > 0 ? options.width : (out.sauce ? out.sauce->Width() : 0), kMaxWidth);
  const bool sauce_ice = out.sauce && out.sauce->Ice();
  const LoadInput in{bytes.first(split.content_size), out.sauce, width,
                     std::max<std::size_t>(options.max_cells, 1), options.ice.value_or(sauce_ice)};
  // The built-in font SAUCE names; a loader sets Canvas::font for a file's own.
  if (out.sauce) out.canvas.font_name = out.sauce->font_name;
  if (const Format* format = FormatOf(out.kind))
    format->load(in, out);
  else
    out.error = OtherType(name, bytes, out.sauce) + ", " + std::to_string(bytes.size()) +
                " bytes: not a picture of text cells";
  if (!out.error.empty()) {
    out.canvas.Resize(out.canvas.width, 0);
    out.canvas.palette.reset();
  }
  // The file's own word on iCE (an XBin's non-blink flag) counts beside SAUCE's.
  out.canvas.ice = options.ice.value_or(sauce_ice || out.canvas.ice);
  out.canvas.letter_spacing = out.sauce && out.sauce->LetterSpacing() == 9 ? 9 : 8;
  return out;
}

}  // namespace formats
