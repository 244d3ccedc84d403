// The HTML page: the PNG image carried in the page, the picture's text over it in rows of the
// image's cells, the SAUCE title and author in the head, and nothing of the picture or the record
// left unescaped. That the page shows exactly the image is checked in a browser (chromiumtests).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// The first bytes of a PNG of the given size: signature and IHDR, all the writer reads of it.
std::vector<std::uint8_t> PngHead(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (const std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  b.insert(b.end(), {4, 3, 0, 0, 0});
  return b;
}

TEST(HtmlWriter, TextRowsAreEscapedGlyphs) {
  struct Case {
    const char* name;
    Drawn drawn;
    const char* body;
  };
  const Case cases[] = {
      {"colours do not split a row",
       {"runs", 4, {"ab c"}, {{0x07, 0x8C, 0x1F, 0x1F}}},
       "<div>ab c</div>"},
      {"escaped",
       {"escaped", 7, {std::string("<&>\"'\x01\x1B", 7)}, {std::vector<std::uint8_t>(7, 7)}},
       "<div>&lt;&amp;&gt;&quot;&#39;\xE2\x98\xBA\xE2\x86\x90</div>"},
      {"rows and code page 437",
       {"rows", 2, {"a\xDB", "\xC9 "}, {{7, 7}, {7, 7}}},
       "<div>a\xE2\x96\x88</div><div>\xE2\x95\x94</div>"},
      {"blanks end no row's text, but stay inside it",
       {"blanks", 5, {std::string(" a \0\xFF", 5), "     "}, {{7, 7, 0x17, 7, 7}, {0x47}}},
       "<div> a</div><div></div>"},
  };
  for (const Case& c : cases) {
    const Canvas canvas = MakeCanvas(c.drawn);
    const std::string page = HtmlPage(canvas, nullptr, PngHead(8 * c.drawn.width, 16));
    EXPECT_EQ(Body(page), c.body) << c.name;
  }
}

// The text grid takes its cells from the image: 9-pixel letters, taller fonts; without a PNG it
// falls back to 8 x 16.
TEST(HtmlWriter, TheGridHasTheImagesCells) {
  struct Case {
    std::vector<std::uint8_t> png;
    const char* size;     // of the picture
    const char* spacing;  // of the text
    const char* row;      // height of a row
  };
  const Case cases[] = {
      {PngHead(40, 32), "width:40px;height:32px", "letter-spacing:calc(8px - 1ch)", "height:16px"},
      {PngHead(45, 32), "width:45px;height:32px", "letter-spacing:calc(9px - 1ch)", "height:16px"},
      {PngHead(40, 16), "width:40px;height:16px", "letter-spacing:calc(8px - 1ch)", "height:8px"},
      {Bytes("not a png"), "width:40px;height:32px", "calc(8px - 1ch)", "height:16px"},
  };
  const Canvas canvas = MakeCanvas({"five by two", 5, {"abcde", "fghij"}, {{7}, {7}}});
  for (const Case& c : cases) {
    const std::string page = HtmlPage(canvas, nullptr, c.png);
    EXPECT_NE(page.find(c.size), std::string::npos) << c.size << "\n" << page;
    EXPECT_NE(page.find(c.spacing), std::string::npos) << c.spacing;
    EXPECT_NE(page.find(std::string(".art pre div{") + c.row), std::string::npos) << c.row;
    EXPECT_NE(page.find("color:transparent"), std::string::npos);
  }
}

TEST(HtmlWriter, TheImageIsCarriedInThePage) {
  const std::vector<std::uint8_t> png = PngHead(8, 16);
  const std::string page = HtmlPage(MakeCanvas({"one", 1, {"x"}, {{7}}}), nullptr, png);
  EXPECT_NE(page.find("<img width=\"8\" height=\"16\" alt=\"\" src=\"data:image/png;base64," +
                      Base64(png) + "\">"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
}

TEST(HtmlWriter, Base64AsRfc4648Says) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\x00", "//4A"},
  };
  for (const auto& [in, out] : cases) {
    const std::string_view bytes(in, in[0] == '\xff' ? 3 : std::char_traits<char>::length(in));
    EXPECT_EQ(Base64(Bytes(bytes)), out) << in;
  }
}

TEST(HtmlWriter, TitleAndAuthorFromSauceEscaped) {
  SauceRecord sauce;
  sauce.title = "Fish & <Chips>";
  sauce.author =
      "\x9B"
      "a\"b";
  const Canvas canvas = MakeCanvas(DrawnPictures()[3]);
  const std::string page = HtmlPage(canvas, &sauce, PngHead(8 * canvas.width, 16 * canvas.height));
  EXPECT_NE(page.find("<title>Fish &amp; &lt;Chips&gt; by \xC2\xA2"
                      "a&quot;b</title>"),
            std::string::npos)
      << page.substr(0, 200);
  EXPECT_NE(page.find("<meta name=\"author\" content=\"\xC2\xA2"
                      "a&quot;b\">"),
            std::string::npos);
  // No byte of the picture's glyph rows reaches the page raw.
  const std::string body = Body(page);
  for (const char c : body) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b == '\n' || b >= 0x20) << int{b};
  }
}

}  // namespace
}  // namespace formats
