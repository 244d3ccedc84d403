// A terminal emulator (libvterm) for the writers' tests: text in, its cells read back.
#pragma once

#include <vterm.h>

#include <memory>
#include <string>

namespace formats {

class Terminal {
 public:
  Terminal(int cols, int rows) : vt_(vterm_new(rows, cols), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  // Text with bare line feeds, as a file holds it; a terminal's line discipline adds the CR.
  void Feed(const std::string& text) {
    std::string crlf;
    for (const char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    FeedRaw(crlf);
  }
  // Bytes as a program sends them to the terminal.
  void FeedRaw(const std::string& bytes) {
    vterm_input_write(vt_.get(), bytes.data(), bytes.size());
  }
  VTermScreenCell Cell(int x, int y) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
    return cell;
  }
  VTermScreen* Screen() const { return screen_; }

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
};

// The terminal's colour as 0xRRGGBB, or -1 for the default colour (never expected: every line
// sets its colours before its first cell).
inline long Rgb(const Terminal& term, VTermColor c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  vterm_screen_convert_color_to_rgb(term.Screen(), &c);
  return static_cast<long>(c.rgb.red) << 16 | c.rgb.green << 8 | c.rgb.blue;
}

}  // namespace formats
