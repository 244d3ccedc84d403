/*
 * Builds a text report from a parsed record, one "label: value" line a field. Text fields pass
 * through Glyphs before Line appends them, while numbers and type names are plain already.
 */
#include "formats/sauce_info.h"

#include "console/cp437.h"

namespace formats {
namespace {

std::string Glyphs(std::string_view cp437) {
  std::string out;
  // char may be signed, so bytes from 0x80 up must become unsigned before they serve as a
  // character code.
  for (const char c : cp437) out += console::Cp437Utf8(static_cast<std::uint8_t>(c));
  return out;
}

void Line(std::string& out, std::string_view label, std::string_view value) {
  out += label;
  out += ": ";
  out += value;
  out += '\n';
}

}  // namespace

std::string SauceInfo(const SauceRecord* sauce) {
  if (sauce == nullptr) return "no SAUCE record\n";
  std::string out;
  Line(out, "Title", Glyphs(sauce->title));
  Line(out, "Author", Glyphs(sauce->author));
  Line(out, "Group", Glyphs(sauce->group));
  Line(out, "Date", Glyphs(sauce->date));
  Line(out, "Type",
       std::string(sauce->DataTypeName()) + " / " + std::string(sauce->FileTypeName()));
  Line(out, "File size", std::to_string(sauce->file_size));
  // Zero means the record does not say, so the line is left out rather than shown as 0.
  if (sauce->Width() > 0) Line(out, "Width", std::to_string(sauce->Width()));
  if (sauce->Lines() > 0) Line(out, "Lines", std::to_string(sauce->Lines()));
  Line(out, "iCE colours", sauce->Ice() ? "yes" : "no");
  const int spacing = sauce->LetterSpacing();
  Line(out, "Letter spacing", spacing == 0 ? "not given" : std::to_string(spacing) + " pixels");
  if (!sauce->font_name.empty()) Line(out, "Font", Glyphs(sauce->font_name));
  for (const std::string& comment : sauce->comments) Line(out, "Comment", Glyphs(comment));
  return out;
}

}  // namespace formats
