// PCBoard: text with @X colour codes and a few macros, read as the ANSI they stand for.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "formats/format.h"
#include "support/colour_map.h"

namespace formats {

namespace {

constexpr int kColumns = 80;

bool IsHex(std::uint8_t ch) {
  return std::isxdigit(ch) != 0;
}

int HexValue(std::uint8_t ch) {
  return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
}

bool HasPcBoardCode(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
    if (bytes[i] == '@' && bytes[i + 1] == 'X' && IsHex(bytes[i + 2]) && IsHex(bytes[i + 3]))
      return true;
  return false;
}

void AppendNumber(std::vector<std::uint8_t>& out, long long value) {
  const std::string digits = std::to_string(value);
  out.insert(out.end(), digits.begin(), digits.end());
}

void AppendText(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// PCBoard's codes as the ANSI sequences that do the same: @Xbf sets the attribute, @CLS@ clears
// the screen, @POS:nn@ moves to column nn of the row, at most the picture's last column (a
// reader wider than the picture would otherwise put the text where the picture is cut);
// everything else stays as it is.
std::vector<std::uint8_t> PcBoardToAnsi(std::span<const std::uint8_t> bytes, int width) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() + bytes.size() / 4);
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (bytes[i] != '@') {
      out.push_back(bytes[i++]);
      continue;
    }
    const std::span<const std::uint8_t> rest = bytes.subspan(i);
    if (rest.size() >= 4 && rest[1] == 'X' && IsHex(rest[2]) && IsHex(rest[3])) {
      const int attr = HexValue(rest[2]) * 16 + HexValue(rest[3]);
      // From light grey on black: intensity, blink, then the colours in ANSI's order.
      AppendText(out, "\x1b[0");
      if (attr & 0x08) AppendText(out, ";1");
      if (attr & 0x80) AppendText(out, ";5");
      AppendText(out, ";3");
      AppendNumber(out, ColourMap[attr & 7]);
      AppendText(out, ";4");
      AppendNumber(out, ColourMap[(attr >> 4) & 7]);
      out.push_back('m');
      i += 4;
      continue;
    }
    if (StartsWith(rest, "@CLS@")) {
      AppendText(out, "\x1b[2J");
      i += 5;
      continue;
    }
    if (StartsWith(rest, "@POS:")) {
      std::size_t end = 5;
      long long column = 0;
      while (end < rest.size() && end < 10 && rest[end] >= '0' && rest[end] <= '9')
        column = column * 10 + (rest[end++] - '0');
      if (end > 5 && end < rest.size() && rest[end] == '@') {
        // To the row's first column, then forward.
        AppendText(out, "\x1b[");
        AppendNumber(out, std::max(width, kColumns) + 1);
        out.push_back('D');
        column = std::min<long long>(column, width);
        if (column > 1) {
          AppendText(out, "\x1b[");
          AppendNumber(out, column - 1);
          out.push_back('C');
        }
        i += end + 1;
        continue;
      }
    }
    out.push_back(bytes[i++]);
  }
  return out;
}

void LoadPcBoard(const LoadInput& in, Loaded& out) {
  const int width = in.width > 0 ? in.width : kColumns;
  LoadAnsiBytes(PcBoardToAnsi(in.bytes, width), width, in.max_cells, in.ice, out);
  // An @X code's bit 7 is drawn as a bright background, as the reference renderer draws it.
  out.canvas.ice = true;
}

bool SauceSaysPcBoard(const SauceRecord& record) {
  return record.data_type == 1 && record.file_type == 4;
}

constexpr std::string_view kExtensions[] = {"pcb"};

}  // namespace

const Format kPcBoardFormat = {ArtKind::kPcBoard, "PCBoard",      kExtensions, nullptr,
                               SauceSaysPcBoard,  HasPcBoardCode, LoadPcBoard};

}  // namespace formats
