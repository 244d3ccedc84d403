// A program under test in one profile, as the terminal tests name it, and the terminal sizes they
// run it at.
#pragma once

#include <ostream>

namespace term {

struct Program {
  const char* name;  // shown in the test's name
  const char* path;
  bool sixteen_bit;  // the -dos profile
};

inline void PrintTo(const Program& p, std::ostream* os) {
  *os << p.name;
}

struct Size {
  int cols, rows;
};
inline constexpr Size kSmall{80, 25};
inline constexpr Size kLarge{100, 40};

}  // namespace term
