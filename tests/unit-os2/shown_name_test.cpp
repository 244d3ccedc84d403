// Names and values in messages: nothing in them may act on the terminal.
#include <gtest/gtest.h>

#include "support/shown_name.h"

namespace {

TEST(ShownName, EscapesEveryControlAndMalformedByte) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain name.ans", "plain name.ans"},
      {"caf\xC3\xA9.ans", "caf\xC3\xA9.ans"},        // é stays
      {"\xE2\x96\x88 block", "\xE2\x96\x88 block"},  // three-byte UTF-8 stays
      {"a\x1b]0;x\x07"
       "b",
       "a\\x1b]0;x\\x07b"},  // C0
      {"del\x7f", "del\\x7f"},
      {"raw\x9B"
       "2J",
       "raw\\x9b2J"},  // a raw C1 CSI
      {"utf8\xC2\x9B"
       "2J",
       "utf8\\xc2\\x9b2J"},  // C1 CSI as UTF-8
      {"osc\xC2\x9D"
       "0;t",
       "osc\\xc2\\x9d0;t"},              // C1 OSC as UTF-8
      {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},  // U+00A0 is no control
      {"cut\xE2\x96", "cut\\xe2\\x96"},  // a sequence cut short
      {"overlong\xC0\xAF", "overlong\\xc0\\xaf"},
      {"surrogate\xED\xA0\x80", "surrogate\\xed\\xa0\\x80"},
      {std::string("nul\0x", 5), "nul\\x00x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownName(c.in), c.out) << c.out;
}

}  // namespace
