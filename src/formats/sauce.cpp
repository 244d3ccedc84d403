#include "formats/sauce.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace formats {

namespace {

constexpr std::size_t kRecordSize = 128;
constexpr std::size_t kCommentId = 5;  // "COMNT"
constexpr std::size_t kCommentLine = 64;
constexpr std::size_t kMaxComments = 255;
constexpr std::uint8_t kEndOfFile = 0x1A;

std::uint16_t Word(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t DoubleWord(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A padded field: trailing blanks and NULs are padding.
std::string Trimmed(const std::uint8_t* p, std::size_t size) {
  while (size > 0 && (p[size - 1] == ' ' || p[size - 1] == 0)) --size;
  return std::string(reinterpret_cast<const char*>(p), size);
}

// A NUL-terminated field, also cut at its padding.
std::string UpToNul(const std::uint8_t* p, std::size_t size) {
  const std::uint8_t* nul = std::find(p, p + size, std::uint8_t{0});
  return Trimmed(p, static_cast<std::size_t>(nul - p));
}

bool HasId(std::span<const std::uint8_t> file, std::size_t at, std::string_view id) {
  return at + id.size() <= file.size() && std::memcmp(file.data() + at, id.data(), id.size()) == 0;
}

// Character file types whose TInfo1 and TInfo2 are a width and lines in characters.
bool IsCharacterGrid(std::uint8_t file_type) {
  return file_type <= 2 || file_type == 4 || file_type == 5 || file_type == 8;
}

constexpr std::uint8_t kCharacter = 1;
constexpr std::uint8_t kBinaryText = 5;
constexpr std::uint8_t kXBin = 6;

}  // namespace

int SauceRecord::LetterSpacing() const {
  switch ((flags >> 1) & 3) {
    case 1:
      return 8;
    case 2:
      return 9;
    default:
      return 0;
  }
}

int SauceRecord::Width() const {
  if (data_type == kCharacter && IsCharacterGrid(file_type)) return tinfo[0];
  if (data_type == kBinaryText) return file_type * 2;
  if (data_type == kXBin) return tinfo[0];
  return 0;
}

int SauceRecord::Lines() const {
  if ((data_type == kCharacter && IsCharacterGrid(file_type)) || data_type == kXBin)
    return tinfo[1];
  return 0;
}

std::string_view SauceRecord::DataTypeName() const {
  static constexpr std::array<std::string_view, 9> kNames = {"None",   "Character", "Bitmap",
                                                             "Vector", "Audio",     "BinaryText",
                                                             "XBin",   "Archive",   "Executable"};
  return data_type < kNames.size() ? kNames[data_type] : "Unknown";
}

std::string_view SauceRecord::FileTypeName() const {
  static constexpr std::array<std::string_view, 9> kCharacterTypes = {
      "ASCII",  "ANSi", "ANSiMation", "RIP script", "PCBoard",
      "Avatar", "HTML", "Source",     "TundraDraw"};
  static constexpr std::array<std::string_view, 14> kBitmapTypes = {
      "GIF", "PCX", "LBM/IFF", "TGA", "FLI", "FLC", "BMP",
      "GL",  "DL",  "WPG",     "PNG", "JPG", "MPG", "AVI"};
  static constexpr std::array<std::string_view, 4> kVectorTypes = {"DXF", "DWG", "WPG", "3DS"};
  static constexpr std::array<std::string_view, 25> kAudioTypes = {
      "MOD",   "669",    "STM",    "S3M",     "MTM",  "FAR", "ULT", "AMF",  "DMF",
      "OKT",   "ROL",    "CMF",    "MID",     "SADT", "VOC", "WAV", "SMP8", "SMP8S",
      "SMP16", "SMP16S", "PATCH8", "PATCH16", "XM",   "HSC", "IT"};
  static constexpr std::array<std::string_view, 10> kArchiveTypes = {
      "ZIP", "ARJ", "LZH", "ARC", "TAR", "ZOO", "RAR", "UC2", "PAK", "SQZ"};
  auto pick = [this](auto& names) -> std::string_view {
    return file_type < names.size() ? names[file_type] : "Unknown";
  };
  switch (data_type) {
    case 0:
      return "None";
    case kCharacter:
      return pick(kCharacterTypes);
    case 2:
      return pick(kBitmapTypes);
    case 3:
      return pick(kVectorTypes);
    case 4:
      return pick(kAudioTypes);
    case kBinaryText:
      return "BinaryText";  // the file type holds the width
    case kXBin:
      return "XBin";
    case 7:
      return pick(kArchiveTypes);
    case 8:
      return "Executable";
    default:
      return "Unknown";
  }
}

SauceSplit ReadSauce(std::span<const std::uint8_t> file) {
  SauceSplit split;
  split.content_size = file.size();
  if (file.size() < kRecordSize || !HasId(file, file.size() - kRecordSize, "SAUCE")) return split;
  const std::size_t record_at = file.size() - kRecordSize;
  const std::uint8_t* r = file.data() + record_at;

  SauceRecord sauce;
  sauce.title = Trimmed(r + 7, 35);
  sauce.author = Trimmed(r + 42, 20);
  sauce.group = Trimmed(r + 62, 20);
  sauce.date = Trimmed(r + 82, 8);
  sauce.file_size = DoubleWord(r + 90);
  sauce.data_type = r[94];
  sauce.file_type = r[95];
  for (std::size_t i = 0; i < 4; ++i) sauce.tinfo[i] = Word(r + 96 + 2 * i);
  sauce.flags = r[105];
  sauce.font_name = UpToNul(r + 106, 22);

  // The comment block sits right before the record. Its line count comes from the record, which
  // may be wrong (a count of 0 included): the block is taken where a "COMNT" stands for the
  // claimed count, else for the smallest count that has one, and never reaches before the file's
  // start.
  const std::size_t claimed = r[104];
  auto block_at = [&](std::size_t lines) -> std::optional<std::size_t> {
    const std::size_t block = kCommentId + kCommentLine * lines;
    if (block > record_at) return std::nullopt;
    const std::size_t at = record_at - block;
    if (!HasId(file, at, "COMNT")) return std::nullopt;
    return at;
  };
  std::size_t content_end = record_at;
  std::size_t lines = 0;
  std::optional<std::size_t> found;
  if (claimed > 0) found = block_at(claimed);
  if (found) {
    lines = claimed;
  } else {
    for (std::size_t n = 1; n <= kMaxComments && !found; ++n) {
      found = block_at(n);
      if (found) lines = n;
    }
  }
  if (found) {
    content_end = *found;
    for (std::size_t i = 0; i < lines; ++i)
      sauce.comments.push_back(
          Trimmed(file.data() + *found + kCommentId + kCommentLine * i, kCommentLine));
  }

  // The end-of-file mark before the block or record is not art. A record whose size counts that
  // byte (the no-mark form, where the art's own last byte happens to be 0x1A) keeps it.
  if (content_end > 0 && file[content_end - 1] == kEndOfFile && sauce.file_size != content_end)
    --content_end;
  split.content_size = content_end;
  split.sauce = std::move(sauce);
  return split;
}

}  // namespace formats
