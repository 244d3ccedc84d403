// SAUCE records for the companions' tests.
#pragma once

#include <cstddef>
#include <string>

// A SAUCE record for ANSI content of the given size: title, author, width, flags, lines, font.
inline std::string Sauce(const std::string& title, const std::string& author, int width, int flags,
                         std::size_t content_size, int lines = 25, const std::string& font = "") {
  std::string r = "SAUCE00";
  auto field = [&](std::string text, std::size_t size) {
    text.resize(size, ' ');
    r += text;
  };
  field(title, 35);
  field(author, 20);
  field("group", 20);
  field("20261217", 8);
  for (int i = 0; i < 4; ++i) r += static_cast<char>((content_size >> (8 * i)) & 0xFF);
  r += '\x01';  // character
  r += '\x01';  // ANSI
  r += static_cast<char>(width & 0xFF);
  r += static_cast<char>(width >> 8);
  r += static_cast<char>(lines & 0xFF);
  r += static_cast<char>(lines >> 8);
  r += std::string(4, '\0');  // TInfo3, TInfo4
  r += '\0';                  // no comments
  r += static_cast<char>(flags);
  std::string font_name = font;
  font_name.resize(22, '\0');
  r += font_name;
  return r;
}
