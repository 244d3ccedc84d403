#include "formats/character_set.h"

#include <memory>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "formats/builtin_fonts.h"

namespace formats {
namespace {

// A set whose bytes below `from` are code page 437's and the rest the given code points; a
// no-break space is a blank. It stays where it is made: the set's views point into its text.
struct OwnedSet {
  std::vector<std::string> text = std::vector<std::string>(256);
  CharacterSet set;

  OwnedSet(const OwnedSet&) = delete;
  OwnedSet& operator=(const OwnedSet&) = delete;
  OwnedSet(unsigned from, const char16_t* high) {
    for (unsigned b = 0; b < 256; ++b) {
      if (b < from) {
        text[b] = console::Cp437Utf8(static_cast<std::uint8_t>(b));
      } else {
        const char32_t c = high[b - from];
        console::AppendUtf8(text[b], c == 0xA0 ? 0x20 : c);
      }
      set.text_[b] = text[b];
    }
    set.is_cp437_ = false;
    for (unsigned b = 0; b < 256; ++b) {
      set.cp437_[b] = static_cast<std::uint8_t>(b);
      if (text[b] == console::Cp437Utf8(static_cast<std::uint8_t>(b))) continue;
      for (unsigned p = 0; p < 256; ++p) {
        if (text[b] == console::Cp437Utf8(static_cast<std::uint8_t>(p))) {
          set.cp437_[b] = static_cast<std::uint8_t>(p);
          break;
        }
      }
    }
  }
};

// The Amiga's ISO 8859-1 from 0xA0 on; below that, ASCII and code page 437's symbols.
constexpr std::array<char16_t, 96> kLatin1High = [] {
  std::array<char16_t, 96> high{};
  for (unsigned i = 0; i < high.size(); ++i) high[i] = static_cast<char16_t>(0xA0 + i);
  return high;
}();

const CharacterSet& Latin1() {
  static const OwnedSet owned(0xA0, kLatin1High.data());
  return owned.set;
}

const CharacterSet& CodePage(std::size_t index) {
  static const std::vector<std::unique_ptr<const OwnedSet>> sets = [] {
    std::vector<std::unique_ptr<const OwnedSet>> made;
    for (std::size_t i = 0; i < code_pages::kTableCount; ++i)
      made.push_back(std::make_unique<const OwnedSet>(0x80, code_pages::kTables[i].high));
    return made;
  }();
  return sets[index]->set;
}

}  // namespace

const CharacterSet& Cp437Set() {
  static const CharacterSet set = [] {
    CharacterSet s;
    for (unsigned b = 0; b < 256; ++b) {
      s.text_[b] = console::Cp437Utf8(static_cast<std::uint8_t>(b));
      s.cp437_[b] = static_cast<std::uint8_t>(b);
    }
    return s;
  }();
  return set;
}

const CharacterSet& CharacterSetOf(const Canvas& canvas) {
  if (canvas.font) return Cp437Set();
  if (IsAmigaFont(canvas.font_name)) return Latin1();
  // The font the name gives, by its shown name: "IBM VGA 866" is code page 866's.
  constexpr std::string_view kVga = "IBM VGA ";
  const std::string_view font = BuiltinFont(canvas.font_name).name;
  if (font.substr(0, kVga.size()) == kVga) {
    const std::string_view page = font.substr(kVga.size());
    for (std::size_t i = 0; i < code_pages::kTableCount; ++i)
      if (code_pages::kTables[i].page == page) return CodePage(i);
  }
  return Cp437Set();
}

}  // namespace formats
