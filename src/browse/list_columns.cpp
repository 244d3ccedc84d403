/*
 * Shares a list's width out among its columns and shortens sizes and texts to fit them.
 */
#include "browse/list_columns.h"

#include <algorithm>

namespace browse {

ListColumns ListColumns::For(int width, int longest_name) {
  ListColumns c;
  c.size = 8;
  // One cell before the name and one between columns.
  const int rest = std::max(1, width - c.size - 2);
  // The 3 is the gaps between four columns. Width 80 leaves rest 70 and a name bound of 37; a
  // longest name of 20 then leaves 47, split 21, 13 and 13. Below width 55 only name and size
  // remain.
  const int name_bound = rest - 3 - kMinSauce;
  if (name_bound < 12) {
    c.name = rest;
    return c;
  }
  c.name = std::clamp(longest_name, 4, name_bound);
  const int sauce = rest - c.name - 3;
  c.title = sauce * 45 / 100;
  c.author = sauce * 28 / 100;
  // Takes what rounding left over, so the three add up exactly.
  c.group = sauce - c.title - c.author;
  return c;
}

std::string SizeColumn(std::uint64_t size) {
  if (size <= 99999) return std::to_string(size);
  const char* units = "KMGT";
  for (int i = 0; i < 4; ++i) {
    // Rounds down: 100000 becomes 97K.
    size /= 1024;
    if (size <= 9999 || i == 3) return std::to_string(size) + units[i];
  }
  return std::to_string(size);
}

std::string CutToWidth(std::string_view text, int width) {
  if (width <= 0) return {};
  if (text.size() <= static_cast<std::size_t>(width)) return std::string(text);
  std::string cut(text.substr(0, static_cast<std::size_t>(width - 1)));
  cut += kCutMark;
  return cut;
}

}  // namespace browse
