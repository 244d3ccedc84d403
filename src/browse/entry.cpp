/*
 * Compares two entries by kind rank, then by name with ASCII capitals folded, then by raw bytes.
 */
#include "browse/entry.h"

#include <algorithm>

namespace browse {

namespace {

int Rank(EntryKind kind) {
  switch (kind) {
    case EntryKind::kParent:
      return 0;
    case EntryKind::kFolder:
      return 1;
    default:
      return 2;
  }
}

// Works on unsigned values, so bytes above 0x7F sort after the ASCII letters.
unsigned char Folded(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

bool ListOrder(const Entry& a, const Entry& b) {
  if (Rank(a.kind) != Rank(b.kind)) return Rank(a.kind) < Rank(b.kind);
  bool less =
      std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                   [](char x, char y) { return Folded(x) < Folded(y); });
  bool greater =
      std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
                                   [](char x, char y) { return Folded(x) < Folded(y); });
  // "ABC" and "abc" are equal when folded, so neither test holds and the bytes decide: "ABC"
  // first.
  if (less || greater) return less;
  return a.name < b.name;
}

}  // namespace browse
