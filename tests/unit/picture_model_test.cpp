// The picture keeps the row being written open instead of rebuilding it for every cell. This
// checks it against a plain model that rebuilds and stores the whole row on every change: both
// must give the same rows, cursor and attributes after any mix of operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "engine/feed_every_byte.h"
#include "picture_fixture.h"

namespace {

struct ModelPicture {
  int CurX = 1, CurY = 1;
  int MinCol = 0, MinRow = 0, MaxCol = 79;
  std::uint8_t TextAttr = 7, FillAttr = 7;
  TLineCollection Lines{16, 16};

  ModelPicture() { ClearPicture(); }

  ByteString Text(int row) const {
    return GetHeapStr(Lines.At(static_cast<profile::Int>(row - 1)));
  }
  void Store(int row, const ByteString& text) {
    Lines.Store(static_cast<profile::Int>(row - 1), text);
  }
  void Pad(ByteString& row, int cells) const {
    while (row.size() < 2 * static_cast<std::size_t>(cells)) {
      row.push_back(0x20);
      row.push_back(FillAttr);
    }
  }
  void Put(ByteString& row, int x, const ByteString& s) const {
    const std::size_t at = 2 * static_cast<std::size_t>(x - 1);
    row.set_size(std::max(row.size(), at + 2 * s.size()));
    PutCells(std::span<std::uint8_t>(row.data() + at, 2 * s.size()), s, TextAttr);
  }

  void ClearPicture() {
    Lines.FreeAll();
    FillAttr = TextAttr;
    PlaceCursor(1, 1);
  }
  void PlaceCursor(int x, int y) {
    x = std::min(std::max(x, MinCol + 1), MaxCol + 1);
    y = std::max(y, MinRow + 1);
    CurX = x;
    CurY = y;
    while (Lines.Count() < y + 1) Lines.Insert(PictureLine());
    ByteString row = Text(y);
    if (row.size() < 2 * static_cast<std::size_t>(x - 1)) {
      Pad(row, x - 1);
      Store(y, row);
    }
  }
  void WriteText(ByteString s) {
    ByteString row = Text(CurY);
    while (CurX + static_cast<int>(s.size()) > MaxCol + 1) {
      const int k = MaxCol + 2 - CurX;
      ByteString tail(s.view().substr(static_cast<std::size_t>(k)));
      s.resize_down(static_cast<std::size_t>(k));
      Pad(row, CurX - 1);
      Put(row, CurX, s);
      Store(CurY, row);
      ++CurY;
      Lines.Insert(PictureLine());
      CurX = MinCol + 1;
      row = Text(CurY);
      s = tail;
    }
    Pad(row, CurX - 1);
    Put(row, CurX, s);
    Store(CurY, row);
    CurX += static_cast<int>(s.size());
  }
  void LineBreak() { PlaceCursor(1, CurY + 1); }
  void EraseToLineEnd() {
    ByteString row = Text(CurY);
    if (row.size() > 2 * static_cast<std::size_t>(CurX - 1)) {
      row.resize_down(2 * static_cast<std::size_t>(CurX - 1));
      Store(CurY, row);
    }
  }
};

void ExpectSame(const ModelPicture& model, const TPicture& picture, int step) {
  ASSERT_EQ(picture.CurX(), model.CurX) << "step " << step;
  ASSERT_EQ(picture.CurY(), model.CurY) << "step " << step;
  ASSERT_EQ(picture.TextAttr, model.TextAttr) << "step " << step;
  ASSERT_EQ(picture.FillAttr, model.FillAttr) << "step " << step;
  ASSERT_EQ(picture.Lines().Count(), model.Lines.Count()) << "step " << step;
  for (profile::Int i = 0; i < model.Lines.Count(); ++i) {
    ASSERT_EQ(picture.Lines().At(i).IsNull(), model.Lines.At(i).IsNull()) << "row " << i + 1;
    ASSERT_EQ(GetHeapStr(picture.Lines().At(i)), GetHeapStr(model.Lines.At(i)))
        << "row " << i + 1 << " step " << step;
  }
}

TEST(PictureModel, OpenRowGivesTheSameRowsAsRebuildingEveryChange) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    FreshPicture f;
    TPicture& picture = f.picture;
    ModelPicture model;
    for (int step = 0; step < 400; ++step) {
      const int op = pick(0, 99);
      if (op < 50) {
        // Mostly single characters, as the parser writes them; now and then a longer text.
        const int length = pick(0, 9) == 0 ? pick(0, 200) : 1;
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>(pick(0, 255));
        picture.WriteText(ByteString(text));
        model.WriteText(ByteString(text));
      } else if (op < 65) {
        // Rows far enough apart to take one another's place among the rows kept open.
        const int x = pick(-3, 90), y = pick(-2, 110);
        picture.PlaceCursor(static_cast<profile::Int>(x), static_cast<profile::Int>(y));
        model.PlaceCursor(x, y);
      } else if (op < 75) {
        picture.LineBreak();
        model.LineBreak();
      } else if (op < 85) {
        picture.EraseToLineEnd();
        model.EraseToLineEnd();
      } else if (op < 88) {
        picture.ClearPicture();
        model.ClearPicture();
      } else if (op < 95) {
        const auto attr = static_cast<std::uint8_t>(pick(0, 255));
        picture.TextAttr = attr;
        model.TextAttr = attr;
      } else {
        const auto attr = static_cast<std::uint8_t>(pick(0, 255));
        picture.FillAttr = attr;
        model.FillAttr = attr;
      }
      // Reading the rows stores the open row; do it only now and then, so that long runs of
      // changes to an open row are checked too.
      if (pick(0, 29) == 0) ExpectSame(model, picture, step);
      ASSERT_EQ(picture.CurX(), model.CurX);
      ASSERT_EQ(picture.CurY(), model.CurY);
    }
    ExpectSame(model, picture, 400);
  }
}

// Loads bytes as a file and feeds them one at a time through InterpretByte, with the line-end
// rule: both must give the same picture and parser state.
void ExpectLoadedAsFed(const std::string& bytes) {
  FreshPicture loaded;
  loaded.Load(bytes);

  FreshPicture fed;
  FeedEveryByte(fed.picture,
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size()));

  EXPECT_EQ(loaded.picture.CurX(), fed.picture.CurX());
  EXPECT_EQ(loaded.picture.CurY(), fed.picture.CurY());
  EXPECT_EQ(loaded.picture.TextAttr, fed.picture.TextAttr);
  EXPECT_EQ(loaded.picture.FillAttr, fed.picture.FillAttr);
  EXPECT_EQ(loaded.state.SeqState, fed.state.SeqState);
  EXPECT_EQ(loaded.state.SeqParams, fed.state.SeqParams);
  EXPECT_EQ(loaded.state.SavedX, fed.state.SavedX);
  EXPECT_EQ(loaded.state.SavedY, fed.state.SavedY);
  EXPECT_EQ(AllRows(loaded.picture), AllRows(fed.picture));

  // From memory, in one buffer, the same again.
  FreshPicture from_memory;
  from_memory.picture.LoadBytes(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(from_memory.picture.CurX(), fed.picture.CurX());
  EXPECT_EQ(from_memory.picture.CurY(), fed.picture.CurY());
  EXPECT_EQ(from_memory.picture.TextAttr, fed.picture.TextAttr);
  EXPECT_EQ(from_memory.picture.FillAttr, fed.picture.FillAttr);
  EXPECT_EQ(from_memory.state.SeqState, fed.state.SeqState);
  EXPECT_EQ(from_memory.state.SeqParams, fed.state.SeqParams);
  EXPECT_EQ(AllRows(from_memory.picture), AllRows(fed.picture));
}

// Loading takes the file a buffer at a time and writes runs of text in one go; feeding the same
// bytes one at a time through InterpretByte, with the line-end rule, must give the same picture.
TEST(PictureModel, LoadingGivesWhatFeedingEveryByteGives) {
  const std::string pieces[] = {"\x1b",        "[",           "\x1b[",       "0",
                                "1",           "3",           "7",           "25",
                                "99",          ";",           "m",           "H",
                                "A",           "B",           "C",           "D",
                                "J",           "K",           "s",           "u",
                                "f",           "?",           "x",           "\r",
                                "\n",          "\t",          "\f",          "\xdb\xdb\xb1",
                                "text",        "\x00",        "\x1b[40C",    "\x1b[1;33;44m",
                                "\x1b[2J",     "\x1b[s",      "\x1b[u",      "\x1b[5A",
                                "\x1b[12;40H", "\x1b[;5f",    "\x1b[3D",     "\x1b[2B",
                                "\x1b[K",      "\x1b[70000A", "\x1b[1;5;7m", "\x1b[4294967297C"};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::string bytes;
    while (bytes.size() < 20000) {
      bytes += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
      if (std::uniform_int_distribution<int>(0, 5)(random) == 0)
        bytes += std::string(std::uniform_int_distribution<std::size_t>(1, 90)(random), 'z');
    }
    if (seed % 4 == 0) bytes.insert(bytes.size() - 100, "\x1a");
    // A parameter text longer than can be kept.
    if (seed % 5 == 0) bytes.insert(bytes.size() / 2, "\x1b[" + std::string(300, '1') + "m");

    ExpectLoadedAsFed(bytes);
  }
}

// Runs of every short length from every column near the margin, at a row's end and inside a
// row, with text after them so the loader may read ahead: each wraps exactly where the
// character-by-character writes wrap.
TEST(PictureModel, RunsNearTheMarginWrapAsSingleCharactersDo) {
  for (int column = 60; column <= 80; ++column) {
    for (std::size_t length = 1; length <= 20; ++length) {
      SCOPED_TRACE(testing::Message() << "column " << column << " length " << length);
      const std::string move = "\x1b[1;" + std::to_string(column) + "H";
      const std::string run(length, 'r');
      ExpectLoadedAsFed(move + run + "\r\n" + std::string(40, 'a'));
      ExpectLoadedAsFed(std::string(80, 'w') + move + run + "\x1b[m\r\n" + std::string(20, 'b'));
    }
  }
}

}  // namespace
