// The list's columns: how wide each is for a list width, and sizes as the list shows them.
#pragma once

#include <cstdint>
#include <string>

namespace browse {

// How wide each column is for a list width; 0: not shown (the SAUCE columns on a narrow list).
struct ListColumns {
  int name = 0, size = 0, title = 0, author = 0, group = 0;
  static ListColumns For(int width);
};

// A size as the list shows it: bytes up to 99999, then K, M, G, T.
std::string SizeColumn(std::uint64_t size);

}  // namespace browse
