// SAUCE, the record art tools append to a file: title, author, group, date, the picture's width
// and lines, the iCE flag, the font and comment lines. The reader takes the file's bytes and
// bounds every offset by them, since records lie about their sizes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

struct SauceRecord {
  // Text fields as the record holds them (code page 437 bytes), trailing blanks and NULs trimmed.
  std::string title;            // 35 bytes
  std::string author;           // 20
  std::string group;            // 20
  std::string date;             // CCYYMMDD
  std::uint32_t file_size = 0;  // the size the record claims for the content
  std::uint8_t data_type = 0;
  std::uint8_t file_type = 0;
  std::array<std::uint16_t, 4> tinfo{};
  std::uint8_t flags = 0;
  std::string font_name;              // TInfoS, up to its NUL
  std::vector<std::string> comments;  // each 64-byte line, trimmed; only those really present

  bool Ice() const { return flags & 1; }
  // 8 or 9 pixels (bits 1-2: 01 and 10); 0 for legacy or unknown.
  int LetterSpacing() const;
  // Columns of a picture of cells (character, BIN, XBin); 0 when the record does not say.
  int Width() const;
  // Lines of a picture of cells; 0 when the record does not say.
  int Lines() const;
  // Readable names, e.g. "Character" and "ANSi".
  std::string_view DataTypeName() const;
  std::string_view FileTypeName() const;
};

struct SauceSplit {
  std::optional<SauceRecord> sauce;
  // The art itself: the bytes before the 0x1A (when one precedes the comment block or record),
  // the comment block and the record; the whole file when there is no record.
  std::size_t content_size = 0;
};

SauceSplit ReadSauce(std::span<const std::uint8_t> file);

}  // namespace formats
