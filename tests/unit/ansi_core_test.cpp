// The ANSI core the engine and the player read sequences with: parameters of every length and
// shape, and both programs (the engine from a buffer and a byte at a time) agreeing with a plain
// reading of random parameter lists in the profile's integer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/picture.h"
#include "player_fixture.h"
#include "support/ansi.h"

namespace {

using Params = ansi::ParamReader<profile::Int>;

std::vector<int> ReadAll(const std::string& text) {
  Params params(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  std::vector<int> values;
  do {
    values.push_back(params.Next());
  } while (!params.Empty());
  return values;
}

TEST(AnsiParamReader, ReadsEveryParameterAndSeparator) {
  struct Case {
    std::string text;
    std::vector<int> values;
  };
  // 10^32 is a multiple of 2^32: digits followed by 32 more read as those 32 alone.
  const std::string zeros(30, '0');
  const Case cases[] = {
      {"", {0}},
      {";", {0}},
      {";;;", {0, 0, 0}},
      {"1;;", {1, 0}},
      {";;;;;;;;9", {0, 0, 0, 0, 0, 0, 0, 0, 9}},
      {"0000000000000000000000000000000000000042", {42}},
      {"42949672967", {7}},  // 10 x 2^32 + 7
      {"98765432123456789" + zeros + "12;3", {12, 3}},
      {std::string(200, '9') + zeros + "05;" + std::string(40, '1') + zeros + "31", {5, 31}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.text), c.values) << '"' << c.text << '"';
}

TEST(AnsiParamReader, ACountIsOneWhenMissingOrZero) {
  struct Case {
    const char* text;
    int count;
  };
  const Case cases[] = {{"", 1}, {"0", 1}, {"000", 1}, {";5", 1}, {"3;5", 3}, {"4294967296", 1}};
  for (const Case& c : cases) {
    const ByteString text(c.text);
    EXPECT_EQ(Params(text).Count(), c.count) << '"' << c.text << '"';
  }
}

// The parameters as a plain reading gives them: the text split at every ";" (one after a trailing
// ";" is not there), each piece's decimal value modulo 2^32 narrowed to the profile's integer.
std::vector<profile::Int> PlainReading(const std::string& text) {
  std::vector<profile::Int> values;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ';') {
      values.push_back(static_cast<profile::Int>(static_cast<std::uint32_t>(value)));
      value = 0;
    } else {
      value = (value * 10 + static_cast<std::uint64_t>(text[i] - '0')) % (std::uint64_t{1} << 32);
    }
  }
  if (text.empty() || text.back() != ';')
    values.push_back(static_cast<profile::Int>(static_cast<std::uint32_t>(value)));
  return values;
}

// An ANSI colour number as an attribute's colour, and back: the red and blue bits swap.
int SwapRedBlue(int colour) {
  return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

// What ESC [ ... m does, as the parameters read.
std::uint8_t PlainRendition(std::uint8_t attr, const std::vector<profile::Int>& values) {
  int a = attr;
  for (const profile::Int v : values) {
    if (v == 0) a = 0x07;
    if (v == 1) a |= 0x08;
    if (v == 5) a |= 0x80;
    if (v == 7) a = (a & 0x80) | ((a & 0x07) << 4) | ((a >> 4) & 0x07);
    if (v >= 30 && v <= 37) a = (a & 0xF8) | SwapRedBlue(v - 30);
    if (v >= 40 && v <= 47) a = (a & 0x8F) | (SwapRedBlue(v - 40) << 4);
  }
  return static_cast<std::uint8_t>(a);
}

// Random parameter texts: missing parameters, runs of ";", leading zeros, digits far beyond 32
// bits, numbers that wrap at 16 bits, and texts longer than the 255 bytes a sequence keeps.
class ParamTexts {
 public:
  explicit ParamTexts(unsigned seed) : random_(seed) {}

  // Any parameter: most near the meaningful renditions, some far off.
  std::string Any() {
    switch (Pick(6)) {
      case 0:
        return "";
      case 1:
        return std::string(1 + Pick(4), ';');
      case 2:
        return Spelled(Pick(50));
      case 3:
        return std::to_string(65536 * (1 + Pick(3)) + Pick(50));
      case 4:
        return Digits(1 + Pick(300));
      default:
        return std::to_string(Pick(100000));
    }
  }

  // A parameter that reads as 0 to 99 in both profiles, spelled in any of the ways that read so.
  std::string Spelled(unsigned value) {
    switch (Pick(4)) {
      case 0:
        return std::to_string(value);
      case 1:
        return std::string(Pick(40), '0') + std::to_string(value);
      case 2:
        return std::to_string((std::uint64_t{1 + Pick(1000)} << 32) + value);
      default:
        return Digits(1 + Pick(90)) + std::string(30, '0') + (value < 10 ? "0" : "") +
               std::to_string(value);
    }
  }

  std::string List(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i > 0 ? ";" : "") + Any();
    if (Pick(4) == 0) text += ';';
    return text;
  }

  unsigned Pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

 private:
  std::string Digits(unsigned n) {
    std::string digits;
    for (unsigned i = 0; i < n; ++i) digits += static_cast<char>('0' + Pick(10));
    return digits;
  }

  std::mt19937 random_;
};

// The sequence that sets attr whatever came before.
std::string SetAttr(std::uint8_t attr) {
  return "\x1b[0" + std::string(attr & 0x08 ? ";1" : "") + (attr & 0x80 ? ";5;" : ";") +
         std::to_string(30 + SwapRedBlue(attr & 7)) + ";" +
         std::to_string(40 + SwapRedBlue((attr >> 4) & 7)) + "m";
}

// The engine's picture after bytes, from one buffer (sequences read where they stand) or a byte
// at a time (parameters gathered, then read).
struct EngineAfter {
  EngineAfter(const std::string& bytes, bool whole) {
    if (whole) {
      picture.LoadBytes(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    } else {
      for (char b : bytes) picture.InterpretByte(static_cast<std::uint8_t>(b));
    }
  }
  TParserState state;
  TPicture picture{state};
};

// A parameter text as a sequence keeps it.
std::string Kept(const std::string& text) {
  return text.substr(0, ByteString::kCapacity);
}

TEST(AnsiCore, EngineAndPlayerAgreeWithAPlainReadingOfRandomRenditions) {
  ParamTexts texts(12);
  for (int i = 0; i < 4000; ++i) {
    const auto before = static_cast<std::uint8_t>(texts.Pick(256));
    const std::string params = texts.List(texts.Pick(8));
    const std::string bytes = SetAttr(before) + "\x1b[" + params + "mx";
    const std::uint8_t expected = PlainRendition(before, PlainReading(Kept(params)));
    SCOPED_TRACE(testing::PrintToString(params));
    for (const bool whole : {true, false}) {
      EngineAfter engine(bytes, whole);
      ASSERT_EQ(engine.picture.TextAttr, expected) << (whole ? "from a buffer" : "byte by byte");
    }
    PlayerOnScreen player;
    player.Play(bytes);
    ASSERT_EQ(player.console.ConsoleAttr(), expected);
  }
}

// Where a move from column 40, row 10 ends, as its first two parameters read; counts of 0 to 99
// never leave the page, so the two programs' rules for far-off targets stay out of it.
Cursor PlainMove(char final_byte, int first, int second) {
  const int n = std::max(first, 1);
  switch (final_byte) {
    case 'A':
      return {40, std::max(10 - n, 1)};
    case 'B':
      return {40, std::min(10 + n, 25)};
    case 'C':
      return {40 + n > 80 ? 1 : 40 + n, 10};
    case 'D':
      return {std::max(40 - n, 1), 10};
    default:  // H and f
      return {std::clamp(second, 1, 80), std::clamp(first, 1, 25)};
  }
}

TEST(AnsiCore, EngineAndPlayerAgreeWithAPlainReadingOfRandomMoves) {
  const char finals[] = {'H', 'f', 'A', 'B', 'C', 'D'};
  ParamTexts texts(34);
  for (int i = 0; i < 4000; ++i) {
    const char final_byte = finals[texts.Pick(std::size(finals))];
    const unsigned first = texts.Pick(100);
    const unsigned second = texts.Pick(100);
    // The first two parameters, each possibly missing, then whatever follows.
    std::string params = texts.Pick(5) == 0 ? "" : texts.Spelled(first);
    const bool has_second = texts.Pick(5) != 0;
    params += ";" + (has_second ? texts.Spelled(second) : "");
    if (texts.Pick(2) == 0) params += ";" + texts.List(texts.Pick(4));
    const std::vector<profile::Int> values = PlainReading(Kept(params));
    const Cursor expected = PlainMove(final_byte, values[0], values.size() > 1 ? values[1] : 0);
    const std::string bytes = std::string("\x1b[10;40H\x1b[") + params + final_byte;
    SCOPED_TRACE(testing::PrintToString(bytes));
    for (const bool whole : {true, false}) {
      EngineAfter engine(bytes, whole);
      ASSERT_EQ((Cursor{engine.picture.CurX(), engine.picture.CurY()}), expected)
          << (whole ? "from a buffer" : "byte by byte");
    }
    PlayerOnScreen player;
    player.Play(bytes);
    ASSERT_EQ(CursorOf(player.console), expected);
  }
}

}  // namespace
