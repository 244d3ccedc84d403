// Art files drawn in the tests: SAUCE records and comment blocks put together field by field.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

inline void Append(Bytes& bytes, std::string_view text) {
  for (char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
}

// A field of a record, padded with blanks (or NULs) to its size.
inline void Field(Bytes& bytes, std::string_view text, std::size_t size, char pad = ' ') {
  for (std::size_t i = 0; i < size; ++i)
    bytes.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : pad));
}

inline void Word(Bytes& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct RecordFields {
  std::string title = "Title";
  std::string author = "Author";
  std::string group = "Group";
  std::string date = "19960704";
  std::uint32_t file_size = 0;
  std::uint8_t data_type = 1;
  std::uint8_t file_type = 1;
  std::uint16_t tinfo[4] = {80, 25, 0, 0};
  std::uint8_t comment_count = 0;
  std::uint8_t flags = 0;
  std::string font = "IBM VGA";
};

// The 128-byte record.
inline Bytes Record(const RecordFields& f) {
  Bytes r;
  Append(r, "SAUCE00");
  Field(r, f.title, 35);
  Field(r, f.author, 20);
  Field(r, f.group, 20);
  Field(r, f.date, 8);
  Word(r, f.file_size, 4);
  r.push_back(f.data_type);
  r.push_back(f.file_type);
  for (std::uint16_t t : f.tinfo) Word(r, t, 2);
  r.push_back(f.comment_count);
  r.push_back(f.flags);
  Field(r, f.font, 22, '\0');
  return r;
}

// An XBin header: the magic, the picture's size, the font's height and the flags.
inline Bytes XBinHeader(int width, int height, std::uint8_t flags, std::uint8_t font_height = 16) {
  Bytes b = ToBytes(std::string_view("XBIN\x1A", 5));
  Word(b, static_cast<std::uint32_t>(width), 2);
  Word(b, static_cast<std::uint32_t>(height), 2);
  b.push_back(font_height);
  b.push_back(flags);
  return b;
}

// "COMNT" and the lines, each padded to 64 bytes.
inline Bytes CommentBlock(const std::vector<std::string>& lines) {
  Bytes b;
  Append(b, "COMNT");
  for (const std::string& line : lines) Field(b, line, 64);
  return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
