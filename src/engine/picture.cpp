#include "engine/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/control_bytes.h"
#include "engine/text_run.h"
#include "objects/stream.h"
#include "support/ansi.h"

namespace {

constexpr std::uint8_t kBlank = 0x20;
// ESC [ s as the low three bytes of a little-endian word.
constexpr std::uint32_t kSaveSequence = 0x735B1B;

// The page the control functions work on; fixed, not taken from the margins.
constexpr int kPageRows = 25;
constexpr int kPageColumns = 80;

constexpr std::size_t kLoadBuffer = 4096;

// Sums and differences are made in the natural integer's width: they wrap as it does.
profile::Int Natural(std::int64_t value) {
  return static_cast<profile::Int>(value);
}

}  // namespace

TParserState& ProgramParserState() {
  static TParserState state;
  return state;
}

void PutCells(std::span<std::uint8_t> dest, const ByteString& text, std::uint8_t attr) {
  const std::size_t cells = std::min(text.size(), dest.size() / 2);
  for (std::size_t i = 0; i < cells; ++i) {
    dest[2 * i] = text[i];
    dest[2 * i + 1] = attr;
  }
}

TPicture::TPicture(TParserState& state) : state_(state) {
  TextAttr = 7;
  ClearPicture();
  PlaceCursor(1, 1);
  win_min_ = 0x0000;  // column 0, row 0
  win_max_ = 0x184F;  // column 79, row 24
}

const TLineCollection& TPicture::Lines() const {
  Commit();
  return lines_;
}

// --- The open row -----------------------------------------------------------------------------

std::size_t TPicture::RowBytes(profile::Int index) const {
  const OpenRow& open = open_rows_[static_cast<std::uint32_t>(index) % kOpenRows];
  return open.index == index ? open.text.size() : lines_.At(index).size();
}

void TPicture::OpenOther(profile::Int index) {
  OpenRow& open = open_rows_[static_cast<std::uint32_t>(index) % kOpenRows];
  if (open.index != index) {
    if (open.changed) {
      lines_.Store(open.index, open.text);
      open.changed = false;
    }
    std::span<const std::uint8_t> text = lines_.At(index).bytes();
    std::copy(text.begin(), text.end(), open.text.data());
    open.text.set_size(text.size());
    open.index = index;
  }
  row_ = &open;
}

void TPicture::Commit() const {
  if (!unstored_) return;
  for (OpenRow& open : open_rows_) {
    if (!open.changed) continue;
    lines_.Store(open.index, open.text);
    open.changed = false;
  }
  unstored_ = false;
}

void TPicture::Pad(std::size_t bytes) {
  bytes = std::min(bytes, ByteString::kCapacity & ~std::size_t{1});
  static constexpr std::array<std::uint8_t, 16> kBlanks = [] {
    std::array<std::uint8_t, 16> blanks{};
    blanks.fill(kBlank);
    return blanks;
  }();
  const std::uint8_t fill = FillAttr;
  // Sixteen blanks at a time past the row's end, cut to the gap by the new length: this spares a
  // hard-to-predict loop. Rows stay within 160 bytes, so the steps stay inside the text.
  std::size_t at = row_->text.size();
  for (; at < bytes && at + 32 <= ByteString::kCapacity; at += 32)
    text_run::PutCells16(row_->text.data() + at, kBlanks.data(), fill);
  for (; at < bytes; at += 2) {
    row_->text[at] = kBlank;
    row_->text[at + 1] = fill;
  }
  if (row_->text.size() < bytes) {
    row_->text.set_size(bytes);
    Changed();
  }
}

void TPicture::NewRowAtEnd() {
  lines_.Insert(PictureLine());
}

// --- The picture buffer -----------------------------------------------------------------------

void TPicture::ClearPicture() {
  lines_.Clear();
  for (OpenRow& open : open_rows_) {
    open.index = -1;
    open.changed = false;
  }
  unstored_ = false;
  FillAttr = TextAttr;
  PlaceCursor(1, 1);
}

void TPicture::PlaceCursor(profile::Int x, profile::Int y) {
  if (x < MinCol() + 1) x = Natural(MinCol() + 1);
  if (y < MinRow() + 1) y = Natural(MinRow() + 1);
  if (x > MaxCol() + 1) x = Natural(MaxCol() + 1);
  cur_x_ = x;
  cur_y_ = y;
  // The usual case, kept short: the rows are there and the cursor's row reaches the cursor.
  if (std::int64_t{y} + 1 <= lines_.Count() &&
      RowBytes(Natural(y - 1)) >= 2 * static_cast<std::size_t>(x - 1))
    return;
  MakeRoomForCursor();
}

void TPicture::MakeRoomForCursor() {
  // Counted wide: a row number at the top of the natural range still needs its rows.
  const std::int64_t rows = std::int64_t{cur_y_} + 1;
  // Rows that can never all fit end the program as appending them one by one would, at once.
  if (rows > lines_.MaxSize()) lines_.Error(coOverflow, lines_.Count());
  while (lines_.Count() < rows) NewRowAtEnd();
  const auto cells = static_cast<std::size_t>(cur_x_ - 1);
  if (RowBytes(Natural(cur_y_ - 1)) < 2 * cells) {
    Open(Natural(cur_y_ - 1));
    PadTo(2 * cells);
  }
}

void TPicture::WriteChar(std::uint8_t ch) {
  Open(Natural(cur_y_ - 1));
  const auto at = static_cast<std::size_t>(cur_x_ - 1) * 2;
  PadTo(at);
  row_->text[at] = ch;
  row_->text[at + 1] = TextAttr;
  if (row_->text.size() < at + 2) row_->text.set_size(at + 2);
  Changed();
  if (cur_x_ + 1 > MaxCol() + 1) {
    cur_y_ = Natural(cur_y_ + 1);
    NewRowAtEnd();
    cur_x_ = Natural(MinCol() + 1);
    if (RowBytes(Natural(cur_y_ - 1)) < static_cast<std::size_t>(cur_x_ - 1) * 2) {
      Open(Natural(cur_y_ - 1));
      PadTo(static_cast<std::size_t>(cur_x_ - 1) * 2);
    }
  } else {
    cur_x_ = Natural(cur_x_ + 1);
  }
}

// The same as WriteChar for each of the characters in turn.
void TPicture::WriteRunSlow(const std::uint8_t* chars, std::size_t count, std::size_t readable) {
  while (count > 0) {
    Open(Natural(cur_y_ - 1));
    const auto at = static_cast<std::size_t>(cur_x_ - 1) * 2;
    PadTo(at);
    // Columns from the cursor to the right margin; the character landing in the last one wraps.
    const auto room = static_cast<std::size_t>(MaxCol() + 2 - cur_x_);
    const std::size_t n = std::min(count, room);
    std::uint8_t* const cells = row_->text.data() + at;
    const std::uint8_t attr = TextAttr;
    // Sixteen cells at a time. The last step may write cells past the run, which is harmless
    // only past the row's end: a run that stops short of it inside the row ends cell by cell.
    // A row is at most 160 bytes, so even a full step from its last cell stays inside the text.
    const bool to_row_end = at + 2 * n >= row_->text.size();
    std::size_t i = 0;
    for (; i < n; i += 16) {
      if (readable - i < 16 || (n - i < 16 && !to_row_end)) break;
      text_run::PutCells16(cells + 2 * i, chars + i, attr);
    }
    for (; i < n; ++i) {
      cells[2 * i] = chars[i];
      cells[2 * i + 1] = attr;
    }
    if (row_->text.size() < at + 2 * n) row_->text.set_size(at + 2 * n);
    Changed();
    chars += n;
    readable -= n;
    count -= n;
    if (n < room) {
      cur_x_ = Natural(cur_x_ + static_cast<int>(n));
      return;
    }
    cur_y_ = Natural(cur_y_ + 1);
    NewRowAtEnd();
    cur_x_ = Natural(MinCol() + 1);
    if (RowBytes(Natural(cur_y_ - 1)) < static_cast<std::size_t>(cur_x_ - 1) * 2) {
      Open(Natural(cur_y_ - 1));
      PadTo(static_cast<std::size_t>(cur_x_ - 1) * 2);
    }
  }
}

void TPicture::WriteText(const ByteString& s) {
  std::size_t pos = 0;
  auto put = [&](std::size_t count) {
    Open(Natural(cur_y_ - 1));
    const auto at = static_cast<std::size_t>(cur_x_ - 1) * 2;
    PadTo(at);
    ByteString part(s.view().substr(pos, count));
    PutCells(std::span<std::uint8_t>(row_->text.data() + at, ByteString::kCapacity - at), part,
             TextAttr);
    const std::size_t end = std::min(at + 2 * part.size(), ByteString::kCapacity - 1);
    if (row_->text.size() < end) row_->text.set_size(end);
    if (!part.empty()) Changed();
    pos += count;
  };
  while (cur_x_ + static_cast<int>(s.size() - pos) > MaxCol() + 1) {
    // The characters that fit between the cursor and the right margin, then a wrap.
    put(static_cast<std::size_t>(MaxCol() + 2 - cur_x_));
    cur_y_ = Natural(cur_y_ + 1);
    NewRowAtEnd();
    cur_x_ = Natural(MinCol() + 1);
  }
  const std::size_t rest = s.size() - pos;
  put(rest);
  cur_x_ = Natural(cur_x_ + static_cast<int>(rest));
}

void TPicture::LineBreak() {
  PlaceCursor(1, Natural(cur_y_ + 1));
}

void TPicture::EraseToLineEnd() {
  const auto keep = static_cast<std::size_t>(cur_x_ - 1) * 2;
  if (RowBytes(Natural(cur_y_ - 1)) <= keep) return;
  Open(Natural(cur_y_ - 1));
  row_->text.set_size(keep);
  Changed();
}

void TPicture::SetForeground(std::uint8_t colour) {
  if (colour > 15) colour = (colour & 0x0F) | 0x80;
  TextAttr = (TextAttr & 0x70) | colour;
}

void TPicture::SetBackground(std::uint8_t colour) {
  TextAttr = (TextAttr & 0x8F) | ((colour & 7) << 4);
}

void TPicture::LowIntensity() {
  TextAttr &= 0xF7;
}

void TPicture::HighIntensity() {
  TextAttr |= 0x08;
}

void TPicture::ReverseVideo() {
  TextAttr = ReversedAttr(TextAttr);
}

// --- The parser -------------------------------------------------------------------------------

void TPicture::LoadFile(const ByteString& file_name) {
  TextAttr = 7;
  TBufStream stream(file_name, stOpenRead | ShareDenyWrite, kLoadBuffer);
  ClearPicture();
  // True exactly when the previous byte broke the line: it swallows one CR or LF after it.
  bool line_end = false;
  // The bytes are taken a buffer at a time rather than by one read each.
  for (;;) {
    const std::span<const std::uint8_t> buffered = stream.Peek();
    if (buffered.empty()) return;
    if (!ReadBuffer(buffered.data(), buffered.data() + buffered.size(), line_end)) return;
    stream.Skip(buffered.size());
  }
}

void TPicture::LoadBytes(std::span<const std::uint8_t> bytes) {
  TextAttr = 7;
  ClearPicture();
  bool line_end = false;
  ReadBuffer(bytes.data(), bytes.data() + bytes.size(), line_end);
}

// A run of text is written in one go and complete sequences are read where they stand; all of it
// gives what feeding the bytes one by one gives, wherever the buffers end.
bool TPicture::ReadBuffer(const std::uint8_t* p, const std::uint8_t* const end, bool& line_end) {
  while (p < end) {
    if (state_.SeqState == 0) {
      p = Ground(p, end, line_end);
      if (p == end) break;
    }
    const std::uint8_t ch = *p;
    if (ch == kEndOfFile) return false;
    if (ch == kCr || ch == kLf) {
      LineEnd(line_end);
      ++p;
      continue;
    }
    line_end = false;
    if (state_.SeqState != 2) {
      InterpretByte(ch);
      ++p;
      continue;
    }
    // Inside a sequence: its parameters, then the byte that ends them, unless that is a line
    // end or the end-of-file mark, which the loop sees to first.
    const std::uint8_t* params_end = p;
    while (params_end < end && ansi::IsParameterByte(*params_end)) ++params_end;
    const auto count = static_cast<std::size_t>(params_end - p);
    ByteString& params = state_.SeqParams;
    if (count <= 16 && end - p >= 16 && params.size() + 16 <= ByteString::kCapacity) {
      // The usual short parameters: one fixed-size copy past the text's end, cut by its length.
      std::memcpy(params.data() + params.size(), p, 16);
      params.set_size(params.size() + count);
    } else {
      params.append(p, count);
    }
    p = params_end;
    if (p < end && *p != kCr && *p != kLf && *p != kEndOfFile) SequenceByte(*p++);
  }
  return true;
}

// The ground state, where nearly all of a picture is read: text, line ends and complete
// sequences, until a byte that needs the general way (TAB, FF, the end-of-file mark, an ESC that
// starts no complete sequence here) or the end of the buffer. None of this leaves the ground
// state, except a sequence begun here and read on the general way.
const std::uint8_t* TPicture::Ground(const std::uint8_t* p, const std::uint8_t* end,
                                     bool& line_end) {
  while (p < end) {
    const std::uint8_t ch = *p;
    if (text_run::kPlain[ch]) {
      const std::uint8_t* const run_end = text_run::PlainRunEnd(p + 1, end);
      WriteRun(p, static_cast<std::size_t>(run_end - p), static_cast<std::size_t>(end - p));
      p = run_end;
      line_end = false;
      continue;
    }
    if (ch == kCr || ch == kLf) {
      LineEnd(line_end);
      ++p;
      continue;
    }
    if (ch != kEsc || end - p < 3 || p[1] != '[') return p;
    line_end = false;
    if (p[2] == 's') {
      // The commonest sequence of all: animations pad with it, many in a row, and saving the
      // same place again changes nothing.
      SaveCursor();
      state_.SeqParams.clear();
      p += 3;
      while (end - p >= 4 && (text_run::Load32(p) & 0xFFFFFF) == kSaveSequence) p += 3;
      continue;
    }
    // A sequence whole in the buffer is read where it stands, its parameters straight from the
    // buffer: the general way stores them, reads the final byte and then reads them again. They
    // are worked into a rendition as they go by, kept if the final byte is "m", the commonest.
    const std::uint8_t* const params = p + 2;
    std::uint8_t attr = TextAttr;
    const std::uint8_t* const q = ansi::Renditions<profile::Int>(attr, params, end);
    const auto count = static_cast<std::size_t>(q - params);
    if (q < end && count <= ByteString::kCapacity) {
      const bool rendition = *q == 'm';
      if (rendition) TextAttr = attr;
      if (rendition || ansi::Dispatch(*q, *this, Params({params, count}))) {
        state_.SeqParams.clear();  // as the sequence's end leaves it
        p = q + 1;
        continue;
      }
    }
    // Another final byte, one past the buffer or parameters that would not all be kept: the
    // general way.
    state_.SeqParams.clear();
    state_.SeqState = 2;
    return p + 2;
  }
  return p;
}

void TPicture::InterpretByte(std::uint8_t ch) {
  switch (state_.SeqState) {
    case 2:
      SequenceByte(ch);
      return;
    case 1:
      if (ch == '[') {
        state_.SeqParams.clear();
        state_.SeqState = 2;
      } else {
        state_.SeqState = 0;
      }
      return;
    default:
      if (ch == kEsc) {
        state_.SeqState = 1;
      } else if (ch == kTab) {
        Tab();
      } else if (ch == kFf) {
        FormFeed();
      } else {
        WriteChar(ch);
      }
      return;
  }
}

void TPicture::SequenceByte(std::uint8_t ch) {
  if (ansi::IsParameterByte(ch)) {
    state_.SeqParams.push_back(ch);  // a full parameter text drops it
    return;
  }
  // A final byte we do not honour ends the sequence too: the bytes after it are text again.
  ansi::Dispatch(ch, *this, Params(state_.SeqParams));
  EndSequence();
}

void TPicture::EndSequence() {
  state_.SeqState = 0;
  state_.SeqParams.clear();
}

// --- The control functions --------------------------------------------------------------------

void TPicture::CursorPosition(Params params) {
  profile::Int row = params.Next();
  profile::Int col = params.Next();
  if (row == 0) row = 1;
  if (col == 0) col = 1;
  if (row > kPageRows) row = kPageRows;
  if (col > kPageColumns) col = kPageColumns;
  PlaceCursor(col, row);
}

void TPicture::CursorUp(Params params) {
  profile::Int target = Natural(std::int64_t{cur_y_} - params.Count());
  if (target < 1) target = 1;
  PlaceCursor(cur_x_, target);
}

void TPicture::CursorDown(Params params) {
  profile::Int target = Natural(std::int64_t{cur_y_} + params.Count());
  if (target > kPageRows) target = kPageRows;
  PlaceCursor(cur_x_, target);
}

void TPicture::CursorForward(Params params) {
  profile::Int target = Natural(std::int64_t{cur_x_} + params.Count());
  if (target > kPageColumns) target = 1;  // past the last column: column 1 of the same row
  PlaceCursor(target, cur_y_);
}

void TPicture::CursorBack(Params params) {
  profile::Int target = Natural(std::int64_t{cur_x_} - params.Count());
  if (target < 1) target = 1;
  PlaceCursor(target, cur_y_);
}

void TPicture::EraseDisplay() {
  ClearPicture();
}

void TPicture::EraseLine() {
  EraseToLineEnd();
}

void TPicture::SelectRendition(Params params) {
  TextAttr = ansi::SelectRendition(TextAttr, params);
}

void TPicture::SaveCursor() {
  state_.SavedX = static_cast<std::uint8_t>(cur_x_);
  state_.SavedY = static_cast<std::uint8_t>(cur_y_);
}

void TPicture::RestoreCursor() {
  PlaceCursor(state_.SavedX, state_.SavedY);
}

void TPicture::Tab() {
  PlaceCursor(Natural((cur_x_ / 8 + 1) * 8), cur_y_);
}

void TPicture::FormFeed() {
  ClearPicture();
}
