#include "formats/load.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/art_reader.h"
#include "support/colour_map.h"

namespace formats {

namespace {

constexpr int kAnsiColumns = 80;
constexpr int kBinColumns = 160;
constexpr int kMaxWidth = 65535;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The extension after the name's last dot (after its last slash), in lower case.
std::string Extension(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : Lower(name.substr(dot + 1));
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0) {
  return bytes.size() >= at + magic.size() &&
         std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

bool IsXBin(std::span<const std::uint8_t> bytes) {
  return StartsWith(bytes, std::string_view("XBIN\x1A", 5));
}

// What a file that is no picture of cells holds, by its first bytes: empty when they say nothing.
std::string_view MagicType(std::span<const std::uint8_t> bytes) {
  struct Magic {
    std::string_view bytes;
    std::size_t at;
    std::string_view type;
  };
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

bool IsHex(std::uint8_t ch) {
  return std::isxdigit(ch) != 0;
}

int HexValue(std::uint8_t ch) {
  return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
}

bool HasPcBoardCode(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
    if (bytes[i] == '@' && bytes[i + 1] == 'X' && IsHex(bytes[i + 2]) && IsHex(bytes[i + 3]))
      return true;
  return false;
}

// ANSI, plain text and PCBoard (as ANSI) through the art reader.
void LoadAnsi(std::span<const std::uint8_t> bytes, int width, std::size_t max_cells, bool ice,
              Loaded& out) {
  if (!ReadAnsiArt(bytes, {.width = width, .max_cells = max_cells, .ice = ice}, out.canvas))
    out.canvas.note = "picture cut at " + std::to_string(out.canvas.height) + " rows";
}

void AppendNumber(std::vector<std::uint8_t>& out, long long value) {
  const std::string digits = std::to_string(value);
  out.insert(out.end(), digits.begin(), digits.end());
}

void AppendText(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// PCBoard's codes as the ANSI sequences that do the same: @Xbf sets the attribute, @CLS@ clears
// the screen, @POS:nn@ moves to column nn of the row; everything else stays as it is.
std::vector<std::uint8_t> PcBoardToAnsi(std::span<const std::uint8_t> bytes, int width) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() + bytes.size() / 4);
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (bytes[i] != '@') {
      out.push_back(bytes[i++]);
      continue;
    }
    const std::span<const std::uint8_t> rest = bytes.subspan(i);
    if (rest.size() >= 4 && rest[1] == 'X' && IsHex(rest[2]) && IsHex(rest[3])) {
      const int attr = HexValue(rest[2]) * 16 + HexValue(rest[3]);
      // From light grey on black: intensity, blink, then the colours in ANSI's order.
      AppendText(out, "\x1b[0");
      if (attr & 0x08) AppendText(out, ";1");
      if (attr & 0x80) AppendText(out, ";5");
      AppendText(out, ";3");
      AppendNumber(out, ColourMap[attr & 7]);
      AppendText(out, ";4");
      AppendNumber(out, ColourMap[(attr >> 4) & 7]);
      out.push_back('m');
      i += 4;
      continue;
    }
    if (StartsWith(rest, "@CLS@")) {
      AppendText(out, "\x1b[2J");
      i += 5;
      continue;
    }
    if (StartsWith(rest, "@POS:")) {
      std::size_t end = 5;
      long long column = 0;
      while (end < rest.size() && end < 10 && rest[end] >= '0' && rest[end] <= '9')
        column = column * 10 + (rest[end++] - '0');
      if (end > 5 && end < rest.size() && rest[end] == '@') {
        // To the row's first column, then forward.
        AppendText(out, "\x1b[");
        AppendNumber(out, width + 1);
        out.push_back('D');
        column = std::min<long long>(column, width);
        if (column > 1) {
          AppendText(out, "\x1b[");
          AppendNumber(out, column - 1);
          out.push_back('C');
        }
        i += end + 1;
        continue;
      }
    }
    out.push_back(bytes[i++]);
  }
  return out;
}

void LoadBin(std::span<const std::uint8_t> bytes, int width, std::size_t max_cells, Loaded& out) {
  Canvas& canvas = out.canvas;
  std::size_t cells = bytes.size() / 2;
  const std::size_t w = static_cast<std::size_t>(width);
  if (cells > max_cells / w * w) {
    cells = max_cells / w * w;
    canvas.note = "picture cut at " + std::to_string(cells / w) + " rows";
  }
  canvas.Resize(width, static_cast<int>((cells + w - 1) / w));
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(2 * cells),
            canvas.cells.begin());
}

void AddNote(Canvas& canvas, std::string_view note) {
  if (!canvas.note.empty()) canvas.note += "; ";
  canvas.note += note;
}

// XBin: the header, the palette and font it flags, then plain or compressed cells.
void LoadXBin(std::span<const std::uint8_t> bytes, std::size_t max_cells, bool& non_blink,
              Loaded& out) {
  constexpr std::size_t kHeader = 11;
  if (!IsXBin(bytes)) {
    out.error = "not an XBin file (no XBIN header)";
    return;
  }
  if (bytes.size() < kHeader) {
    out.error = "damaged XBin: its header is cut short";
    return;
  }
  const int width = bytes[5] | (bytes[6] << 8);
  const int height = bytes[7] | (bytes[8] << 8);
  const int font_height = bytes[9];
  const std::uint8_t flags = bytes[10];
  non_blink = flags & 0x08;
  Canvas& canvas = out.canvas;
  std::size_t at = kHeader;
  if (flags & 0x01) {
    if (bytes.size() < at + 48) {
      out.error = "damaged XBin: its palette is cut short";
      return;
    }
    std::array<std::uint32_t, 16> palette{};
    for (std::size_t i = 0; i < 16; ++i) {
      std::uint32_t colour = 0;
      for (std::size_t c = 0; c < 3; ++c) {
        const std::uint32_t level = std::min<std::uint32_t>(bytes[at + 3 * i + c], 63);
        colour = colour << 8 | (level * 255 + 31) / 63;
      }
      palette[i] = colour;
    }
    canvas.palette = palette;
    at += 48;
  }
  const int characters = (flags & 0x10) ? 512 : 256;
  if (flags & 0x02) {
    const std::size_t font_bytes = static_cast<std::size_t>(font_height) * characters;
    if (bytes.size() < at + font_bytes) {
      out.error = "damaged XBin: its font is cut short";
      return;
    }
    AddNote(canvas, "custom font (" + std::to_string(characters) + " characters, " +
                        std::to_string(font_height) + " lines high) not drawn");
    at += font_bytes;
  } else if (flags & 0x10) {
    AddNote(canvas, "512-character mode without a font");
  }
  canvas.Resize(width, 0);
  if (width == 0 || height == 0) return;

  const std::size_t w = static_cast<std::size_t>(width);
  std::size_t total = w * static_cast<std::size_t>(height);
  bool cut = false;
  if (total > max_cells / w * w) {
    total = max_cells / w * w;
    cut = true;
  }
  std::vector<std::uint8_t> cells;
  const std::span<const std::uint8_t> data = bytes.subspan(at);
  std::string damage;
  if (!(flags & 0x04)) {
    const std::size_t n = std::min(total, data.size() / 2);
    cells.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(2 * n));
  } else {
    cells.reserve(std::min(2 * total, 64 * data.size()));
    std::size_t i = 0;
    while (cells.size() < 2 * total && i < data.size()) {
      const std::uint8_t run = data[i++];
      const std::size_t count = (run & 0x3F) + 1u;
      const int kind = run >> 6;
      // Bytes the run needs after its first byte.
      const std::size_t need = kind == 0 ? 2 * count : kind == 3 ? 2 : 1 + count;
      if (data.size() - i < need) {
        damage = "the data ends inside a run";
        break;
      }
      const std::size_t room = total - cells.size() / 2;
      const std::size_t take = std::min(count, room);
      for (std::size_t k = 0; k < take; ++k) {
        switch (kind) {
          case 0:
            cells.push_back(data[i + 2 * k]);
            cells.push_back(data[i + 2 * k + 1]);
            break;
          case 1:
            cells.push_back(data[i]);
            cells.push_back(data[i + 1 + k]);
            break;
          case 2:
            cells.push_back(data[i + 1 + k]);
            cells.push_back(data[i]);
            break;
          default:
            cells.push_back(data[i]);
            cells.push_back(data[i + 1]);
            break;
        }
      }
      i += need;
      if (take < count && !cut) {
        damage = "a run goes past the last cell";
        break;
      }
    }
  }
  const std::size_t read = cells.size() / 2;
  if (read < total && damage.empty()) damage = "the data ends early";
  if (!damage.empty())
    AddNote(canvas, "damaged XBin: " + damage + " (" + std::to_string(read) + " of " +
                        std::to_string(w * static_cast<std::size_t>(height)) + " cells read)");
  const std::size_t rows = read < total ? (read + w - 1) / w : total / w;
  if (cut && read == total) AddNote(canvas, "picture cut at " + std::to_string(rows) + " rows");
  canvas.Resize(width, static_cast<int>(rows));
  std::copy(cells.begin(), cells.end(), canvas.cells.begin());
}

std::string OtherType(std::string_view name, std::span<const std::uint8_t> bytes,
                      const std::optional<SauceRecord>& sauce) {
  if (std::string_view magic = MagicType(bytes); !magic.empty()) return std::string(magic);
  if (std::string_view known = ExtensionType(Extension(name)); !known.empty())
    return std::string(known);
  if (sauce)
    return std::string(sauce->FileTypeName()) + " (" + std::string(sauce->DataTypeName()) + ")";
  return "unknown file";
}

}  // namespace

ArtKind KindOf(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::string ext = Extension(name);
  if (ext == "ans" || ext == "ice" || ext == "drk" || ext == "cia") return ArtKind::kAnsi;
  if (ext == "asc" || ext == "nfo" || ext == "diz" || ext == "txt") return ArtKind::kText;
  if (ext == "bin") return ArtKind::kBin;
  if (ext == "xb") return ArtKind::kXBin;
  if (ext == "pcb") return ArtKind::kPcBoard;
  if (IsXBin(bytes)) return ArtKind::kXBin;
  if (!MagicType(bytes).empty() || !ExtensionType(ext).empty()) return ArtKind::kOther;
  if (const auto sauce = ReadSauce(bytes).sauce) {
    switch (sauce->data_type) {
      case 1:
        if (sauce->file_type == 4) return ArtKind::kPcBoard;
        break;
      case 5:
        return ArtKind::kBin;
      case 6:
        return ArtKind::kXBin;
      case 2:
      case 3:
      case 4:
      case 7:
      case 8:
        return ArtKind::kOther;
      default:
        break;
    }
  }
  if (HasPcBoardCode(bytes)) return ArtKind::kPcBoard;
  return ArtKind::kAnsi;
}

std::string_view KindName(ArtKind kind) {
  switch (kind) {
    case ArtKind::kAnsi:
      return "ANSI";
    case ArtKind::kText:
      return "text";
    case ArtKind::kBin:
      return "BIN";
    case ArtKind::kXBin:
      return "XBin";
    case ArtKind::kPcBoard:
      return "PCBoard";
    case ArtKind::kOther:
      break;
  }
  return "other";
}

Loaded LoadArt(std::string_view name, std::span<const std::uint8_t> bytes,
               const LoadOptions& options) {
  Loaded out;
  const SauceSplit split = ReadSauce(bytes);
  out.sauce = split.sauce;
  out.kind = KindOf(name, bytes);
  const std::span<const std::uint8_t> content = bytes.first(split.content_size);
  const std::size_t max_cells = std::max<std::size_t>(options.max_cells, 1);
  // A record's widths stop at 65535; so does a width asked for, which keeps its rows small.
  int width =
      std::min(options.width > 0 ? options.width : (out.sauce ? out.sauce->Width() : 0), kMaxWidth);
  bool non_blink = false;
  const bool sauce_ice = out.sauce && out.sauce->Ice();
  if (out.sauce) out.canvas.font_name = out.sauce->font_name;
  switch (out.kind) {
    case ArtKind::kAnsi:
    case ArtKind::kText:
      LoadAnsi(content, width > 0 ? width : kAnsiColumns, max_cells,
               options.ice.value_or(sauce_ice), out);
      break;
    case ArtKind::kPcBoard:
      if (width <= 0) width = kAnsiColumns;
      LoadAnsi(PcBoardToAnsi(content, width), width, max_cells, options.ice.value_or(sauce_ice),
               out);
      break;
    case ArtKind::kBin:
      LoadBin(content, width > 0 ? width : kBinColumns, max_cells, out);
      break;
    case ArtKind::kXBin:
      LoadXBin(content, max_cells, non_blink, out);
      break;
    case ArtKind::kOther:
      out.error = OtherType(name, bytes, out.sauce) + ", " + std::to_string(bytes.size()) +
                  " bytes: not a picture of text cells";
      break;
  }
  if (!out.error.empty()) {
    out.canvas.Resize(out.canvas.width, 0);
    out.canvas.palette.reset();
  }
  out.canvas.ice = options.ice.value_or(sauce_ice || non_blink);
  out.canvas.letter_spacing = out.sauce && out.sauce->LetterSpacing() == 9 ? 9 : 8;
  return out;
}

}  // namespace formats
