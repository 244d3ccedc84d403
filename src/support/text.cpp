/*
 * Folds case, reads numbers and deletes runs, all byte by byte. LowerStr and ParseNumber both go
 * through LowerChar, so digits and text fold alike; DeleteChars alone changes its argument in
 * place.
 */
#include "text.h"

#include <string_view>

namespace {

constexpr std::string_view kDigitAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

std::uint8_t LowerChar(std::uint8_t ch) {
  if (ch >= 0x41 && ch <= 0x5A) return static_cast<std::uint8_t>(ch + 0x20);
  if (ch >= 0x80 && ch <= 0x8F) return static_cast<std::uint8_t>(ch + 0x20);
  // The lower-case Cyrillic letters are split in two: 0x8F goes to 0xAF, but 0x90 to 0xE0.
  if (ch >= 0x90 && ch <= 0x9F) return static_cast<std::uint8_t>(ch + 0x50);
  if (ch == 0xF0) return 0xF1;
  return ch;
}

ByteString LowerStr(const ByteString& text) {
  ByteString result = text;
  for (std::size_t i = 0; i < result.size(); ++i) result[i] = LowerChar(result[i]);
  return result;
}

std::int32_t ParseNumber(const ByteString& text, std::uint8_t base) {
  if (base < 2 || base > 36) return 0;
  // Unsigned arithmetic gives the two's-complement wrap without undefined behaviour.
  std::uint32_t accumulator = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char digit = static_cast<char>(LowerChar(text[i]));
    std::size_t p = kDigitAlphabet.find(digit);
    // Adding 0xFFFFFFFF is subtracting 1 modulo 2^32: in base 16, "1" and a blank give 16 - 1 =
    // 15.
    std::uint32_t value = p == std::string_view::npos ? 0xFFFFFFFFu : static_cast<std::uint32_t>(p);
    accumulator = accumulator * base + value;
  }
  return static_cast<std::int32_t>(accumulator);
}

void DeleteChars(ByteString& text, profile::Int index, profile::Int count) {
  if (count < 1 || index < 1) return;
  const int length = static_cast<int>(text.size());
  if (index > length) return;
  int run = count;
  // Length 5, index 4 and count 9 leave a run of 2. Subtracting in the test avoids an overflow of
  // index + count.
  if (run > length - index) run = length - index + 1;
  // Move the bytes after the run down over it.
  const int first = index - 1;
  for (int i = first; i + run < length; ++i) text[i] = text[i + run];
  text.set_size(static_cast<std::size_t>(length - run));
}
