/*
 * Eats a copy of the text from the front, so the next thing to handle is at rest[0]. Each pass
 * takes a plain run, then a doubled marker, then a code, as far as each is there, and removes at
 * least one byte, so the loop ends.
 */
#include "viewer/markup.h"

#include <cstring>
#include <string_view>

#include "support/text.h"

namespace {

// 1-based position of the first marker in text, 0 when there is none.
std::size_t MarkerPos(const ByteString& text) {
  const void* at = std::memchr(text.data(), MarkupMarker, text.size());
  return at == nullptr ? 0 : static_cast<const std::uint8_t*>(at) - text.data() + 1;
}

void Delete(ByteString& text, std::size_t count) {
  DeleteChars(text, 1, static_cast<profile::Int>(count));
}

std::string_view Head(const ByteString& text, std::size_t count) {
  return text.view().substr(0, count);
}

}  // namespace

void WriteColourMarkup(console::Console& console, const ByteString& text) {
  ByteString rest = text;
  const std::uint8_t saved = console.ConsoleAttr();
  while (!rest.empty()) {
    if (rest[0] != MarkupMarker) {
      const std::size_t p = MarkerPos(rest);
      const std::size_t run = p == 0 ? rest.size() : p - 1;
      console.ConsoleWrite(Head(rest, run));
      Delete(rest, run);
    }
    // Tested before the code step, which would take the pair for an empty code. "~~~4~" writes one
    // marker, then sets attribute 4 in the same pass.
    if (rest.size() > 1 && rest[0] == MarkupMarker && rest[1] == MarkupMarker) {
      console.ConsoleWrite(MarkupMarker);
      Delete(rest, 2);
    }
    if (!rest.empty() && rest[0] == MarkupMarker) {
      Delete(rest, 1);
      const std::size_t p = MarkerPos(rest);
      const ByteString code = p > 1 ? ByteString(Head(rest, p - 1)) : ByteString();
      console.ConsoleAttr() = static_cast<std::uint8_t>(ParseNumber(code, 16));
      // Without a closing marker p is 0 and nothing more goes, so the remaining text is still
      // written.
      Delete(rest, p);
    }
  }
  console.ConsoleAttr() = saved;
}
