/*
 * Builds the whole page in one string: head, style sheet, then the cells. The sixteen palette
 * colours become numbered foreground and background classes first, and the spans written
 * afterwards pick from them by the attribute's bits. Text from the record and characters from the
 * picture pass through the same escaping.
 */
#include "formats/html_writer.h"

#include <cstdio>

#include "console/cp437.h"

namespace formats {
namespace {

// Code page 437 text (a SAUCE field) as escaped UTF-8.
void AppendEscaped(std::string& out, std::string_view cp437) {
  for (const char c : cp437) {
    const auto b = static_cast<std::uint8_t>(c);
    // Both quote marks are escaped because the author also goes inside a quoted attribute value,
    // where a bare quote would end it.
    switch (b) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += console::Cp437Utf8(b);
    }
  }
}

void AppendHex(std::string& out, std::uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  out += buf;
}

}  // namespace

std::string HtmlPage(const Canvas& canvas, const SauceRecord* sauce) {
  const auto& palette = canvas.palette ? *canvas.palette : kVgaPalette;
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  if (sauce != nullptr && !sauce->title.empty()) {
    AppendEscaped(out, sauce->title);
    if (!sauce->author.empty()) {
      out += " by ";
      AppendEscaped(out, sauce->author);
    }
  } else {
    out += "ANSI art";
  }
  out += "</title>\n";
  if (sauce != nullptr && !sauce->author.empty()) {
    out += "<meta name=\"author\" content=\"";
    AppendEscaped(out, sauce->author);
    out += "\">\n";
  }
  out +=
      "<style>\n"
      "body{background:#000;margin:0}\n"
      "pre{margin:0;font-family:\"Perfect DOS VGA 437\",\"Px437 IBM VGA 8x16\",monospace;"
      "line-height:1;font-size:16px}\n";
  for (int i = 0; i < 16; ++i) {
    out += ".f" + std::to_string(i) + "{color:";
    AppendHex(out, palette[i]);
    out += "}.b" + std::to_string(i) + "{background:";
    AppendHex(out, palette[i]);
    out += "}\n";
  }
  out +=
      ".k{animation:k 1s step-end infinite}\n"
      "@keyframes k{50%{color:transparent}}\n"
      "</style>\n</head>\n<body>\n<pre>";
  for (int y = 0; y < canvas.height; ++y) {
    // No attribute byte equals -1, so the first cell of each row opens a span.
    int open = -1;
    for (int x = 0; x < canvas.width; ++x) {
      const std::uint8_t attr = canvas.Attr(x, y);
      if (attr != open) {
        if (open >= 0) out += "</span>";
        // Attribute 0x9E gives f14 b9 with ice set. Without it, bit 7 is left out of the
        // background and becomes the blink class: f14 b1 k.
        const int bg = canvas.ice ? attr >> 4 : (attr >> 4) & 7;
        out += "<span class=\"f" + std::to_string(attr & 15) + " b" + std::to_string(bg);
        if (!canvas.ice && (attr & 0x80)) out += " k";
        out += "\">";
        open = attr;
      }
      const std::uint8_t ch = canvas.Char(x, y);
      AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(&ch), 1));
    }
    // Closing here keeps spans from crossing a line break, which is why open can start afresh on
    // the next row.
    if (open >= 0) out += "</span>";
    out += '\n';
  }
  out += "</pre>\n</body>\n</html>\n";
  return out;
}

}  // namespace formats
