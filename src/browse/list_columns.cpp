/*
 * Splits a list width into columns and shortens byte counts to fit the size column.
 */
#include "browse/list_columns.h"

#include <algorithm>

namespace browse {

ListColumns ListColumns::For(int width) {
  ListColumns c;
  c.size = 8;
  if (width < 34) {
    c.name = std::max(1, width - c.size - 2);
    return c;
  }
  const int rest = width - c.size - 2;
  if (rest < 60) {
    c.name = rest;
    return c;
  }
  // Width 80 leaves rest 70: name 28, then 39 shared as title 17, author 10 and group 12, which
  // takes the rounding remainder.
  c.name = std::clamp(rest * 2 / 5, 14, 32);
  const int sauce = rest - c.name - 3;
  c.title = sauce * 45 / 100;
  c.author = sauce * 28 / 100;
  c.group = sauce - c.title - c.author;
  return c;
}

std::string SizeColumn(std::uint64_t size) {
  if (size <= 99999) return std::to_string(size);
  const char* units = "KMGT";
  for (int i = 0; i < 4; ++i) {
    size /= 1024;
    // 100000 becomes 97K; 10485760 passes 10240K and becomes 10M.
    if (size <= 9999 || i == 3) return std::to_string(size) + units[i];
  }
  return std::to_string(size);
}

}  // namespace browse
