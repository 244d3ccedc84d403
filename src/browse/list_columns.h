// The list's columns: how wide each is for a list width, sizes as the list shows them, and text
// cut to its column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace browse {

// How wide each column is for a list width; 0: not shown (the SAUCE columns on a narrow list).
// The name column is as wide as the longest name in view (at least "Name"), within a bound that
// leaves the SAUCE columns kMinSauce cells; what is left goes to title, author and group.
struct ListColumns {
  int name = 0, size = 0, title = 0, author = 0, group = 0;
  static constexpr int kMinSauce = 30;
  static ListColumns For(int width, int longest_name);
};

// A size as the list shows it: bytes up to 99999, then K, M, G, T.
std::string SizeColumn(std::uint64_t size);

// The mark that ends a text cut to its column. Cells hold code page 437, which has no ellipsis:
// its » (0xAF) says "there is more" in one cell and reads the same in every font and dump.
inline constexpr char kCutMark = '\xAF';

// text in at most width cells: whole when it fits, else its start and kCutMark.
std::string CutToWidth(std::string_view text, int width);

}  // namespace browse
