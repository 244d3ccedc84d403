/*
 * Builds the shown text in one left-to-right pass: printable ASCII is copied, and from 0x80 up the
 * length Utf8Sequence answers decides whether a whole sequence is copied or its bytes go through
 * Escape.
 */
#include "support/shown_name.h"

namespace {

void Escape(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

}  // namespace

std::size_t Utf8Sequence(std::string_view s, std::size_t i, char32_t* code_point) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned cp = 0;
  // C0 and C1 could only begin overlong forms, and F5 upwards only values past U+10FFFF.
  if (b >= 0xC2 && b <= 0xDF)
    n = 2, cp = b & 0x1Fu;
  else if (b >= 0xE0 && b <= 0xEF)
    n = 3, cp = b & 0x0Fu;
  else if (b >= 0xF0 && b <= 0xF4)
    n = 4, cp = b & 0x07u;
  else
    return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3Fu);
  }
  // Overlong forms, surrogates and what lies past U+10FFFF are not well formed.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  if (code_point != nullptr) *code_point = cp;
  return n;
}

std::string ShownName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += name[i++];
      continue;
    }
    const std::size_t n = b >= 0x80 ? Utf8Sequence(name, i) : 0;
    // C2 9B decodes to U+009B, well formed yet a control; n == 2 ensures the second byte exists.
    const bool c1 = n == 2 && b == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0;
    if (n == 0 || c1) {
      // A bad byte is escaped alone, so decoding restarts at the next one: E2 41 becomes \xe2A.
      const std::size_t count = c1 ? 2 : 1;
      for (std::size_t k = 0; k < count; ++k) Escape(out, static_cast<unsigned char>(name[i + k]));
      i += count;
      continue;
    }
    out.append(name.substr(i, n));
    i += n;
  }
  return out;
}
