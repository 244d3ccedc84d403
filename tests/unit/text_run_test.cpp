// The text-run loops of the loader: the SSE2 forms (where built) and the portable forms must
// agree with a plain byte-by-byte reading on every input.
#include "engine/text_run.h"
#include "engine/hex_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const std::uint8_t* PlainRunEndByByte(const std::uint8_t* p, const std::uint8_t* end) {
  while (p < end && text_run::kPlain[*p]) ++p;
  return p;
}

TEST(TextRun, EveryFormFindsTheFirstByteThatIsNotText) {
  // Bytes just around the edges: the six that end a run, their neighbours below 0x20 that do
  // not, and bytes with the top bit set, which a signed compare would take for small ones.
  const std::uint8_t kinds[] = {0x1B, 0x09, 0x0C, 0x0D, 0x0A, 0x1A, 0x00, 0x08, 0x0B,
                                0x1F, 0x19, 0x1C, 0x20, 0x7F, 0x80, 0x9B, 0xDB, 0xFF};
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> bytes(std::uniform_int_distribution<std::size_t>(0, 70)(random));
    // Mostly text, with a stop or a control byte here and there.
    for (std::uint8_t& b : bytes)
      b = std::uniform_int_distribution<int>(0, 9)(random) == 0
              ? kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(random)]
              : static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0x20, 0xFF)(random));
    const std::uint8_t* begin = bytes.data();
    const std::uint8_t* end = begin + bytes.size();
    for (const std::uint8_t* p = begin; p <= end; ++p) {
      const std::uint8_t* expected = PlainRunEndByByte(p, end);
      ASSERT_EQ(text_run::PlainRunEndPortable(p, end), expected) << "round " << round;
      ASSERT_EQ(text_run::PlainRunEnd(p, end), expected) << "round " << round;
#if defined(__SSE2__)
      ASSERT_EQ(text_run::PlainRunEndSse2(p, end), expected) << "round " << round;
#endif
    }
  }
}

TEST(TextRun, EveryFormInterleavesSixteenCells) {
  std::array<std::uint8_t, 16> chars{};
  for (std::size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<std::uint8_t>(0xF0 + i);
  std::array<std::uint8_t, 34> expected{};
  expected.fill(0xEE);
  for (std::size_t i = 0; i < 16; ++i) {
    expected[2 * i] = chars[i];
    expected[2 * i + 1] = 0x9E;
  }
  auto check = [&](void (*put)(std::uint8_t*, const std::uint8_t*, std::uint8_t)) {
    std::array<std::uint8_t, 34> cells{};
    cells.fill(0xEE);
    put(cells.data(), chars.data(), 0x9E);
    EXPECT_EQ(cells, expected);  // and nothing past the 32 bytes
  };
  check(text_run::PutCells16Portable);
  check(text_run::PutCells16);
#if defined(__SSE2__)
  check(text_run::PutCells16Sse2);
#endif
}

// The dump's hexadecimal text, every byte value at every position of a 16-byte step and in the
// tail after the last step.
TEST(HexText, EveryFormWritesLowercasePairs) {
  std::vector<std::uint8_t> bytes(256 + 37);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::string expected;
  for (std::uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    expected += pair;
  }
  for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
                            std::size_t{17}, bytes.size()}) {
    const std::string want = expected.substr(0, 2 * count);
    std::string out(2 * count, '?');
    hex_text::WritePortable(out.data(), bytes.data(), count);
    EXPECT_EQ(out, want);
    out.assign(2 * count, '?');
    hex_text::Write(out.data(), bytes.data(), count);
    EXPECT_EQ(out, want);
  }
}

}  // namespace
