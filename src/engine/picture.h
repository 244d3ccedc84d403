// The viewer's picture engine: an in-memory picture of character/attribute rows that an ANSI byte
// stream is drawn into. It knows nothing of terminals or views: the viewer's TPictureView is the
// scroller that holds one and draws it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "engine/line_collection.h"
#include "engine/text_run.h"
#include "profile.h"
#include "support/ansi.h"
#include "support/bytestring.h"

// The escape-sequence parser's state and the saved cursor. The program has one (the parser state
// outlives any one picture); a picture can be given another, so tests start from a fresh one.
struct TParserState {
  std::uint8_t SeqState = 0;  // 0 text, 1 after ESC, 2 inside ESC [ ... (the parameters)
  ByteString SeqParams;       // parameter bytes so far: only digits and ";"
  std::uint8_t SavedX = 0;    // cursor column and row saved by ESC [ s, modulo 256
  std::uint8_t SavedY = 0;
};

TParserState& ProgramParserState();

// Stores text as consecutive cells (character, attr) from the start of dest; cells that would not
// fit in dest are left out.
void PutCells(std::span<std::uint8_t> dest, const ByteString& text, std::uint8_t attr);

class TPicture {
 public:
  // A picture of two empty rows, cursor at column 1, row 1, attributes 7, margins 80 x 25.
  explicit TPicture(TParserState& state = ProgramParserState());
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // Cursor column (1 to 80) and row (1 and up).
  profile::Int CurX() const { return cur_x_; }
  profile::Int CurY() const { return cur_y_; }
  // Corners of the writing window, counted from 0: column in the low byte, row in the next.
  std::uint16_t WinMax() const { return win_max_; }
  std::uint16_t WinMin() const { return win_min_; }
  // The rows, in order; row r (from 1) is item r - 1. A null row has no cells.
  const TLineCollection& Lines() const;

  // Attribute of written characters.
  std::uint8_t TextAttr = 7;
  // Attribute of blank cells: padding, cells past a row's end, rows past the picture's end.
  std::uint8_t FillAttr = 7;

  // The picture buffer.
  void ClearPicture();
  void PlaceCursor(profile::Int x, profile::Int y);
  void WriteText(const ByteString& s);
  void LineBreak();
  void EraseToLineEnd();
  void SetForeground(std::uint8_t colour);
  void SetBackground(std::uint8_t colour);
  void LowIntensity();
  void HighIntensity();
  void ReverseVideo();

  // The parser. LoadFile reads a whole file into the picture; a file that cannot be opened or read
  // leaves an empty or partial picture, without a word. The view redraws itself afterwards.
  void LoadFile(const ByteString& file_name);
  // Reads bytes held in memory into the picture exactly as LoadFile reads a file holding them.
  void LoadBytes(std::span<const std::uint8_t> bytes);
  void InterpretByte(std::uint8_t ch);
  void SequenceByte(std::uint8_t ch);
  void EndSequence();

  // The control functions, as ansi::Dispatch calls them with the sequence's parameters; the
  // sequence's end is the caller's.
  using Params = ansi::ParamReader<profile::Int>;
  void CursorPosition(Params params);   // ESC [ row ; col H (and f)
  void CursorUp(Params params);         // ESC [ n A
  void CursorDown(Params params);       // ESC [ n B
  void CursorForward(Params params);    // ESC [ n C
  void CursorBack(Params params);       // ESC [ n D
  void EraseDisplay();                  // ESC [ J
  void EraseLine();                     // ESC [ K
  void SelectRendition(Params params);  // ESC [ ... m
  void SaveCursor();                    // ESC [ s
  void RestoreCursor();                 // ESC [ u
  // The single control bytes TAB and FF.
  void Tab();
  void FormFeed();

  TParserState& State() const { return state_; }

 private:
  int MinCol() const { return win_min_ & 0xFF; }
  int MinRow() const { return win_min_ >> 8; }
  int MaxCol() const { return win_max_ & 0xFF; }

  void WriteChar(std::uint8_t ch);
  // A CR or LF: breaks the line unless the byte before did, with which it then pairs.
  void LineEnd(bool& line_end) {
    if (!line_end) LineBreak();
    line_end = !line_end;
  }
  // Reads a buffer's bytes on from where the last buffer ended; false at the end-of-file mark.
  bool ReadBuffer(const std::uint8_t* p, const std::uint8_t* end, bool& line_end);
  const std::uint8_t* Ground(const std::uint8_t* p, const std::uint8_t* end, bool& line_end);
  // Writes count characters as WriteChar would one by one; readable bytes from chars on may be
  // read (readable >= count).
  void WriteRun(const std::uint8_t* chars, std::size_t count, std::size_t readable) {
    // The usual case in one step: a short run added at the end of the open row, well inside the
    // margin. Sixteen cells are written and the row's length cuts them to the run.
    const auto at = static_cast<std::size_t>(cur_x_ - 1) * 2;
    if (row_->index == cur_y_ - 1 && row_->text.size() == at && count <= 16 && readable >= 16 &&
        cur_x_ + static_cast<int>(count) <= MaxCol() + 1) {
      text_run::PutCells16(row_->text.data() + at, chars, TextAttr);
      row_->text.set_size(at + 2 * count);
      Changed();
      cur_x_ = static_cast<profile::Int>(cur_x_ + static_cast<int>(count));
      return;
    }
    WriteRunSlow(chars, count, readable);
  }
  void WriteRunSlow(const std::uint8_t* chars, std::size_t count, std::size_t readable);
  void NewRowAtEnd();
  // Adds the rows up to the one after the cursor's and pads the cursor's row up to it.
  [[gnu::noinline]] void MakeRoomForCursor();
  std::size_t RowBytes(profile::Int index) const;
  void Open(profile::Int index) {
    if (index != row_->index) OpenOther(index);
  }
  void OpenOther(profile::Int index);
  // Pads the open row with blanks in FillAttr to the given length.
  void PadTo(std::size_t bytes) {
    if (row_->text.size() < bytes) Pad(bytes);
  }
  void Pad(std::size_t bytes);
  void Commit() const;

  TParserState& state_;
  profile::Int cur_x_ = 1;
  profile::Int cur_y_ = 1;
  std::uint16_t win_max_ = 0;
  std::uint16_t win_min_ = 0;
  mutable TLineCollection lines_{16, 16};
  // Rows being changed are kept open here instead of being rebuilt and stored again for every
  // cell. A few are open at once, by row number, since art moves the cursor about its page and
  // back again. A row is stored as an exact-size copy when another row takes its place or the rows
  // are read, so every reader of Lines sees exactly the rows a rebuild on every change would give.
  // An open row's text, as a ByteString holds it but without clearing its room first: a picture
  // has many open rows and is made for every file loaded, and bytes past the length are never read.
  class RowText {
   public:
    std::size_t size() const { return length_; }
    void set_size(std::size_t n) {
      length_ = static_cast<std::uint8_t>(std::min(n, ByteString::kCapacity));
    }
    std::uint8_t* data() { return bytes_; }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    operator std::span<const std::uint8_t>() const { return {bytes_, length_}; }

   private:
    std::uint8_t length_ = 0;
    std::uint8_t bytes_[ByteString::kCapacity];  // NOLINT: left uncleared on purpose
  };
  struct OpenRow {
    RowText text;
    profile::Int index = -1;
    bool changed = false;
  };
  static constexpr std::size_t kOpenRows = 32;  // more than a page
  void Changed() {
    row_->changed = true;
    unstored_ = true;
  }
  mutable std::array<OpenRow, kOpenRows> open_rows_;
  OpenRow* row_ = open_rows_.data();  // the row opened last
  mutable bool unstored_ = false;     // whether any open row has changed since it was stored
};
