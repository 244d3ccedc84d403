/*
 * Turns a loaded entry into labelled lines of text and paints such lines in a panel. InfoLines
 * does the deciding: facts about the file and its picture come first, then the fields of the SAUCE
 * record if there is one. The panel knows nothing of entries; it shows the strings last given to
 * SetLines, one per row.
 */
#include "browse/info_panel.h"

#include <string>

namespace browse {

namespace {

// Pads the label to 9 cells so the values line up. A longer label would be cut; the longest in use
// here have 7 letters.
std::string Field(std::string_view label, std::string_view value) {
  std::string line(label);
  line.resize(9, ' ');
  line += value;
  return line;
}

// CCYYMMDD as CCYY-MM-DD when it has that shape, else as the record holds it.
std::string DateText(const std::string& date) {
  // Only length and digits are checked, not whether the month or day exists: 19960405 becomes
  // 1996-04-05, and text of another shape passes unchanged.
  if (date.size() != 8) return date;
  for (char c : date) {
    if (c < '0' || c > '9') return date;
  }
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

std::string SizeText(std::uint64_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

}  // namespace

std::vector<std::string> InfoLines(std::string_view name, std::uint64_t size,
                                   const formats::Loaded& loaded) {
  std::vector<std::string> lines;
  lines.push_back(Field("Name", name));
  lines.push_back(Field("Size", SizeText(size)));
  lines.push_back(Field("Kind", formats::KindName(loaded.kind)));
  if (!loaded.error.empty()) lines.push_back(Field("Error", loaded.error));
  // The dimensions are left out after an error or for a kind that is no picture.
  if (loaded.kind != formats::ArtKind::kOther && loaded.error.empty()) {
    lines.push_back(Field("Picture", std::to_string(loaded.canvas.width) + " x " +
                                         std::to_string(loaded.canvas.height)));
  }
  const formats::Canvas& canvas = loaded.canvas;
  // A font carried by the canvas wins over a mere font name. An unnamed one of 16 rows and 512
  // glyphs reads "its own, 8 x 16, 512 glyphs"; the count is left out up to 256.
  if (canvas.font) {
    std::string font = "its own";
    if (!canvas.font->name.empty()) font += ", " + canvas.font->name;
    font += ", 8 x " + std::to_string(canvas.font->height);
    if (canvas.font->glyph_count > 256)
      font += ", " + std::to_string(canvas.font->glyph_count) + " glyphs";
    lines.push_back(Field("Glyphs", font));
  } else if (!canvas.font_name.empty()) {
    lines.push_back(Field("Glyphs", canvas.font_name));
  }
  // The cell views can show only the terminal's 16 colours.
  if (canvas.palette || !canvas.rgb.empty()) {
    const char* own = canvas.palette && !canvas.rgb.empty() ? "its own palette and 24-bit"
                      : canvas.palette                      ? "its own palette"
                                                            : "24-bit";
    lines.push_back(Field("Colours", std::string(own) + ", shown as the nearest of 16"));
  }
  if (!canvas.note.empty()) lines.push_back(Field("Note", canvas.note));
  // Without a record the list ends here, so the code below may dereference it freely.
  if (!loaded.sauce) {
    lines.push_back("No SAUCE record");
    return lines;
  }
  const formats::SauceRecord& s = *loaded.sauce;
  lines.push_back(Field("Title", s.title));
  lines.push_back(Field("Author", s.author));
  lines.push_back(Field("Group", s.group));
  lines.push_back(Field("Date", DateText(s.date)));
  lines.push_back(
      Field("Type", std::string(s.DataTypeName()) + " / " + std::string(s.FileTypeName())));
  // Zero or less is shown as a dash instead of a number.
  const int width = s.Width(), height = s.Lines();
  lines.push_back(Field("Width", width > 0 ? std::to_string(width) : "-"));
  lines.push_back(Field("Lines", height > 0 ? std::to_string(height) : "-"));
  lines.push_back(Field("Font", s.font_name.empty() ? "-" : s.font_name));
  lines.push_back(Field("iCE", s.Ice() ? "yes" : "no"));
  const int spacing = s.LetterSpacing();
  lines.push_back(Field("Spacing", spacing == 0 ? "-" : std::to_string(spacing) + " pixels"));
  // Comments come last because their number varies; the other fields keep their order above them.
  if (!s.comments.empty()) {
    lines.push_back("Comments");
    for (const std::string& c : s.comments) lines.push_back(" " + c);
  }
  return lines;
}

InfoPanel::InfoPanel(const TRect& bounds) : TView(bounds) {}

TPalette InfoPanel::GetPalette() const {
  // The scroller's colours of a blue window: normal text.
  static const std::uint8_t kPalette[] = {6};
  return TPalette(kPalette, 1);
}

void InfoPanel::Draw() {
  const std::uint8_t colour = static_cast<std::uint8_t>(GetColor(1));
  TDrawBuffer buf;
  // Paints all rows, also those past the last line, so a short list wipes out a longer one. Lines
  // beyond the panel's height are not shown.
  for (int y = 0; y < Size.y; ++y) {
    buf.MoveChar(0, ' ', colour, Size.x);
    if (y < static_cast<int>(lines_.size()))
      buf.MoveStr(1, lines_[static_cast<std::size_t>(y)], colour);
    WriteLine(0, y, Size.x, 1, buf);
  }
}

void InfoPanel::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  DrawView();
}

}  // namespace browse
