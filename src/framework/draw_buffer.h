// A row of cells a view builds before writing it to the screen. It starts as wide as the widest
// screen seen so far and grows when a view writes past its end, so no width is ever too large.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "console/cell.h"

class TDrawBuffer {
 public:
  TDrawBuffer();

  // Each writes count cells from column indx on, character and attribute both (a 0 attribute is
  // black on black, as ANSI art uses it, not "keep").
  void MoveChar(int indx, std::uint8_t c, std::uint8_t attr, int count);
  // The text's bytes as characters, all in attr.
  void MoveStr(int indx, std::string_view str, std::uint8_t attr);
  // The text without its ~ marks: between marks in attrs' high byte, elsewhere in its low byte.
  void MoveCStr(int indx, std::string_view str, std::uint16_t attrs);
  // count bytes of source as characters in attr.
  void MoveBuf(int indx, const std::uint8_t* source, std::uint8_t attr, int count);
  // A picture's row as stored (character and attribute pairs): width cells from the row's
  // column col on, blanks in fill wherever the row has no cell (past its end, before its start).
  // The viewer's and the browser's pictures both draw through it.
  void MoveRow(std::span<const std::uint8_t> pairs, int col, int width, std::uint8_t fill);
  void PutChar(int indx, std::uint8_t c);
  void PutAttribute(int indx, std::uint8_t attr);

  int Size() const { return static_cast<int>(cells_.size()); }
  const console::Cell* Data() const { return cells_.data(); }
  console::Cell& operator[](int i) { return cells_[static_cast<std::size_t>(i)]; }

  // The width new buffers start with; the program raises it to the screen's width.
  static void SetMinWidth(int width);

 private:
  void Ensure(int end);
  std::vector<console::Cell> cells_;
};

// The length of a text without its ~ marks.
int CStrLen(std::string_view str);
