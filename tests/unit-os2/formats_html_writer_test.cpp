// The HTML page: every cell in a span of its colours, the palette and the blink in the CSS, the
// SAUCE title and author in the head, and nothing of the picture or the record left unescaped.
#include <gtest/gtest.h>

#include <string>

#include "canvas_fixture.h"
#include "formats/html_writer.h"

namespace formats {
namespace {

// Cuts out the text between the first opening and closing pre tags; the 5 is the length of the
// opening tag. A missing tag is reported with EXPECT, since ASSERT cannot be used in a function
// that returns a value.
std::string Body(const std::string& page) {
  const std::size_t start = page.find("<pre>"), end = page.find("</pre>");
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  return page.substr(start + 5, end - start - 5);
}

TEST(HtmlWriter, SpansCarryEachRunsColoursAndBlink) {
  struct Case {
    const char* name;
    Drawn drawn;
    const char* body;
  };
  // The low four bits of an attribute pick the f class and the high bits the b class, so 0x1F is
  // f15 b1. Without ice colours bit 7 means blink: 0x8C gives f12 b0 k. With them it belongs to
  // the background, and the same 0x8C gives f12 b8.
  const Case cases[] = {
      {"runs",
       {"runs", 4, {"ab c"}, {{0x07, 0x07, 0x1F, 0x1F}}},
       "<span class=\"f7 b0\">ab</span><span class=\"f15 b1\"> c</span>\n"},
      {"blink",
       {"blink", 2, {"xy"}, {{0x8C, 0xCC}}},
       "<span class=\"f12 b0 k\">x</span><span class=\"f12 b4 k\">y</span>\n"},
      {"ice",
       {"ice", 2, {"xy"}, {{0x8C, 0xCC}}, true},
       "<span class=\"f12 b8\">x</span><span class=\"f12 b12\">y</span>\n"},
      {"escaped",
       {"escaped", 7, {std::string("<&>\"'\x01\x1B", 7)}, {std::vector<std::uint8_t>(7, 7)}},
       "<span class=\"f7 b0\">&lt;&amp;&gt;&quot;&#39;\xE2\x98\xBA\xE2\x86\x90</span>\n"},
      {"rows",
       {"rows", 1, {"a", "b"}, {{7}, {7}}},
       "<span class=\"f7 b0\">a</span>\n<span class=\"f7 b0\">b</span>\n"},
  };
  for (const Case& c : cases) {
    const std::string page = HtmlPage(MakeCanvas(c.drawn), nullptr);
    EXPECT_EQ(Body(page), c.body) << c.name;
  }
}

TEST(HtmlWriter, PaletteAndBlinkAreInTheCss) {
  const std::string page = HtmlPage(MakeCanvas(DrawnPictures()[0]), nullptr);
  EXPECT_NE(page.find(".f6{color:#aa5500}"), std::string::npos);
  EXPECT_NE(page.find(".b14{background:#ffff55}"), std::string::npos);
  EXPECT_NE(page.find(".k{animation:k"), std::string::npos);
  EXPECT_NE(page.find("@keyframes k{50%{color:transparent}}"), std::string::npos);
  // A reverse search from position 0 can match only at the very start, so this checks a prefix.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
}

TEST(HtmlWriter, TitleAndAuthorFromSauceEscaped) {
  SauceRecord sauce;
  sauce.title = "Fish & <Chips>";
  // The byte 0x9B is the cent sign in code page 437 and must come out as its UTF-8 form. The
  // literal is split because a hex escape would otherwise take in the letter a that follows.
  sauce.author =
      "\x9B"
      "a\"b";
  const std::string page = HtmlPage(MakeCanvas(DrawnPictures()[3]), &sauce);
  EXPECT_NE(page.find("<title>Fish &amp; &lt;Chips&gt; by \xC2\xA2"
                      "a&quot;b</title>"),
            std::string::npos)
      << page.substr(0, 200);
  EXPECT_NE(page.find("<meta name=\"author\" content=\"\xC2\xA2"
                      "a&quot;b\">"),
            std::string::npos);
  // No byte of the picture's glyph row reaches the page raw.
  const std::string body = Body(page);
  for (const char c : body) {
    // Where char is signed, the bytes of a UTF-8 sequence would be negative and fail the
    // comparison, hence the cast.
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b == '\n' || b >= 0x20) << int{b};
  }
}

}  // namespace
}  // namespace formats
