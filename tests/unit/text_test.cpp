/*
 * Checks the text helpers on border values and odd input: lowering bytes, parsing numbers,
 * deleting characters and keeping text in a HeapString. The table tests treat each row on its own,
 * while the HeapString test carries one object through a series of stores, so its steps depend on
 * their order.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/heapstring.h"
#include "support/text.h"

namespace {

TEST(LowerChar, FollowsCodePage866AndLeavesOtherBytesAlone) {
  struct Case {
    std::uint8_t in, out;
  };
  // The distance differs by range: 0x80 to 0x8F move up by 0x20, 0x90 to 0x9F by 0x50, and 0xF0 by
  // 1. The pairs at 0x40, 0x5B and 0x61 guard the edges of the Latin capitals.
  const Case cases[] = {{0x41, 0x61}, {0x5A, 0x7A}, {0x80, 0xA0}, {0x8F, 0xAF}, {0x90, 0xE0},
                        {0x9F, 0xEF}, {0xF0, 0xF1}, {0x40, 0x40}, {0x5B, 0x5B}, {0x61, 0x61},
                        {0xA0, 0xA0}, {0xF1, 0xF1}, {0xF2, 0xF2}, {0xF4, 0xF4}, {0xF6, 0xF6},
                        {0x00, 0x00}, {0xFF, 0xFF}};
  for (const Case& c : cases) EXPECT_EQ(LowerChar(c.in), c.out) << std::hex << int{c.in};
}

TEST(LowerStr, LowersEveryByteAndKeepsTheLength) {
  EXPECT_EQ(LowerStr(ByteString("AbZ\x80\x9F\xF0 1")), ByteString("abz\xA0\xEF\xF1 1"));
  EXPECT_EQ(LowerStr(ByteString()), ByteString());
  // The length is given because a plain C string would end at the zero byte.
  ByteString with_nul(std::string_view("A\0B", 3));
  EXPECT_EQ(LowerStr(with_nul), ByteString(std::string_view("a\0b", 3)));
}

TEST(ParseNumber, ReadsDigitsOfAnyBaseWithItsQuirks) {
  struct Case {
    const char* text;
    int base;
    std::int32_t value;
  };
  // The values follow from value * base + digit, with letters counting from 10 whatever the base
  // and other characters counting as -1. So "1a" in base 10 is 1 * 10 + 10 = 20, and "-1" in base
  // 16 is -1 * 16 + 1 = -15. Bases outside 2 to 36 give 0.
  const Case cases[] = {
      {"1F", 16, 31},
      {"1f", 16, 31},
      {"FF", 16, 255},
      {"", 16, 0},
      {"G", 16, 16},
      {"z", 16, 35},
      {"-", 16, -1},
      {"-1", 16, -15},
      {"100000000", 16, 0},  // 16^8 wraps to 0
      {"7fffffff", 16, 2147483647},
      {"80000000", 16, -2147483647 - 1},
      {"1a", 10, 20},
      {"123", 10, 123},
      {"101", 2, 5},
      {"zz", 36, 1295},
      {"12", 1, 0},
      {"12", 37, 0},
      {"12", 0, 0},
      {"12", 255, 0},
      {"\x80", 36, -1},  // lowered to 0xA0, still no digit
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseNumber(ByteString(c.text), static_cast<std::uint8_t>(c.base)), c.value)
        << '"' << c.text << "\" base " << c.base;
}

TEST(DeleteChars, RemovesARunCutShortAtTheEnd) {
  struct Case {
    int index, count;
    const char* left;
  };
  // Indexes count from 1: index 4 with count 2 removes "de". An index below 1 or a count below 1
  // changes nothing.
  const Case cases[] = {
      {1, 10, ""},
      {4, 100, "abc"},
      {4, 2, "abcfghij"},
      {1, 1, "bcdefghij"},
      {10, 1, "abcdefghi"},
      {10, 5, "abcdefghi"},
      {4, 0, "abcdefghij"},
      {4, -3, "abcdefghij"},
      {0, 2, "abcdefghij"},
      {-1, 2, "abcdefghij"},
      {11, 1, "abcdefghij"},  // past the end: nothing there to remove
      {200, 3, "abcdefghij"},
  };
  for (const Case& c : cases) {
    // DeleteChars edits its argument in place, so every row needs a new string.
    ByteString text("abcdefghij");
    DeleteChars(text, static_cast<profile::Int>(c.index), static_cast<profile::Int>(c.count));
    EXPECT_EQ(text, ByteString(c.left)) << "index " << c.index << " count " << c.count;
  }
  ByteString empty;
  DeleteChars(empty, 1, 1);
  EXPECT_TRUE(empty.empty());
}

TEST(HeapString, HoldsAnExactCopyOrNullForTheEmptyText) {
  HeapString h;
  EXPECT_TRUE(h.IsNull());
  EXPECT_EQ(GetHeapStr(h), ByteString());

  SetHeapStr(h, ByteString("cells"));
  ASSERT_FALSE(h.IsNull());
  EXPECT_EQ(h.size(), 5u);
  EXPECT_EQ(GetHeapStr(h), ByteString("cells"));

  // Storing its own text back, then a longer and a shorter one, each time a fresh copy.
  SetHeapStr(h, GetHeapStr(h));
  EXPECT_EQ(GetHeapStr(h), ByteString("cells"));
  std::string full(255, 'x');
  // A zero in front shows that the length is stored, not found by looking for a terminator.
  full[0] = '\0';
  SetHeapStr(h, ByteString(full));
  EXPECT_EQ(h.size(), 255u);
  EXPECT_EQ(GetHeapStr(h).str(), full);
  SetHeapStr(h, ByteString("a"));
  EXPECT_EQ(GetHeapStr(h), ByteString("a"));

  // Storing empty text must bring a filled string back to null, the same state it had at the
  // start.
  SetHeapStr(h, ByteString());
  EXPECT_TRUE(h.IsNull());
  EXPECT_EQ(h.size(), 0u);
  EXPECT_TRUE(h.bytes().empty());
}

}  // namespace
