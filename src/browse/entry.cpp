#include "browse/entry.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "console/cp437.h"
#include "support/shown_name.h"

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

constexpr char kHex[] = "0123456789abcdef";

void EscapeByte(std::string& out, unsigned char b) {
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

void EscapeCodePoint(std::string& out, char32_t cp) {
  out += "\\u";
  int digits = cp > 0xFFFF ? 6 : 4;
  for (int k = digits - 1; k >= 0; --k) out += kHex[(cp >> (4 * k)) & 15];
}

// The code page 437 cell showing a character, 0 where none does. Cells 0x01-0x1F and 0x7F are
// glyphs too (smileys, arrows, a house); 0xFF is the no-break space.
unsigned char Cp437CellOf(char32_t cp) {
  static const std::unordered_map<char32_t, unsigned char> cells = [] {
    std::unordered_map<char32_t, unsigned char> m;
    for (int b = 0x01; b <= 0xFE; ++b) {
      if (b >= 0x20 && b < 0x7F) continue;
      m.emplace(console::Cp437CodePoint(static_cast<std::uint8_t>(b)),
                static_cast<unsigned char>(b));
    }
    m.emplace(0x00A0, 0xFF);
    return m;
  }();
  auto found = cells.find(cp);
  return found == cells.end() ? 0 : found->second;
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

void SortEntries(std::vector<Entry>& entries) {
  // A key is the kind's rank and the first eight folded bytes as one number, 16 bytes in all:
  // most comparisons end there without touching a name. Names never hold a zero byte, so the
  // zeros after a short name order it first, as a shorter name is.
  struct Key {
    std::uint64_t prefix;
    std::uint32_t at;
    std::uint32_t rank;
  };
  std::vector<Key> keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    std::uint64_t prefix = 0;
    for (std::size_t k = 0; k < 8; ++k)
      prefix = prefix << 8 | (k < name.size() ? Folded(name[k]) : 0u);
    keys[i] = {prefix, static_cast<std::uint32_t>(i),
               static_cast<std::uint32_t>(Rank(entries[i].kind))};
  }
  auto folded_less = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin() + std::min<std::size_t>(8, a.size()), a.end(),
                                        b.begin() + std::min<std::size_t>(8, b.size()), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
  };
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const std::string& x = entries[a.at].name;
    const std::string& y = entries[b.at].name;
    if (folded_less(x, y)) return true;
    if (folded_less(y, x)) return false;
    return x < y;
  });
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].at;
  keys = {};
  // Each entry moved once, along the cycles of the order, rather than copied to a second list.
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    Entry held = std::move(entries[i]);
    std::size_t at = i;
    while (order[at] != i) {
      std::size_t from = order[at];
      entries[at] = std::move(entries[from]);
      order[at] = at;
      at = from;
    }
    entries[at] = std::move(held);
    order[at] = at;
  }
}

std::string CellName(std::string_view raw, NameSource source) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const auto b = static_cast<unsigned char>(raw[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += raw[i++];
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = b >= 0x80 ? Utf8Sequence(raw, i, &cp) : 0;
    if (n == 0) {
      // A control code, or a byte outside UTF-8: on disk an escape, in a DOS pack its own cell.
      if (b < 0x20 || b == 0x7F || source == NameSource::kDisk)
        EscapeByte(out, b);
      else
        out += raw[i];
      ++i;
      continue;
    }
    if (cp < 0xA0) {
      for (std::size_t k = 0; k < n; ++k) EscapeByte(out, static_cast<unsigned char>(raw[i + k]));
    } else if (unsigned char cell = Cp437CellOf(cp)) {
      out += static_cast<char>(cell);
    } else {
      EscapeCodePoint(out, cp);
    }
    i += n;
  }
  return out;
}

std::string Entry::Shown() const {
  return CellName(name, source);
}

}  // namespace browse
