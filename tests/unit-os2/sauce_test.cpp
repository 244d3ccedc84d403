// The SAUCE reader: every field of a made-up record, and where the art ends in the file's forms
// (with or without the end-of-file mark and comments), records that lie included.
#include "formats/sauce.h"

#include <gtest/gtest.h>

#include "formats_fixture.h"

namespace {

using formats::ReadSauce;

// Nearly every field gets a value of its own, so a field read from the wrong offset shows up.
TEST(Sauce, ReadsEveryFieldOfARecord) {
  RecordFields f;
  f.title = "Dark Side \xB2";  // code page 437 bytes are kept as they are
  f.author = "Somebody";
  f.group = "ACiD";
  f.date = "19961231";
  f.file_size = 4;
  f.data_type = 1;
  f.file_type = 2;
  f.tinfo[0] = 132;
  // The two bytes differ, so reading them in the wrong order would give 0x3412. The next value has
  // its top bit set, which would show a sign extended by mistake.
  f.tinfo[1] = 0x1234;
  f.tinfo[2] = 0xABCD;
  f.tinfo[3] = 7;
  f.flags = 0x15;  // iCE, 9-pixel letters, stretched
  f.font = "IBM VGA50";
  Bytes file = Concat({ToBytes("art!\x1a"), Record(f)});
  const auto split = ReadSauce(file);
  // An ASSERT, since the next line dereferences the optional.
  ASSERT_TRUE(split.sauce);
  const auto& s = *split.sauce;
  EXPECT_EQ(s.title, "Dark Side \xB2");
  EXPECT_EQ(s.author, "Somebody");
  EXPECT_EQ(s.group, "ACiD");
  EXPECT_EQ(s.date, "19961231");
  EXPECT_EQ(s.file_size, 4u);
  EXPECT_EQ(s.data_type, 1);
  EXPECT_EQ(s.file_type, 2);
  EXPECT_EQ(s.tinfo[0], 132);
  EXPECT_EQ(s.tinfo[1], 0x1234);
  EXPECT_EQ(s.tinfo[2], 0xABCD);
  EXPECT_EQ(s.tinfo[3], 7);
  EXPECT_EQ(s.flags, 0x15);
  EXPECT_TRUE(s.Ice());
  // The spacing is held in bits 1 and 2: 0x15 & 0x06 is 4, which means 9 pixels.
  EXPECT_EQ(s.LetterSpacing(), 9);
  EXPECT_EQ(s.font_name, "IBM VGA50");
  EXPECT_TRUE(s.comments.empty());
  EXPECT_EQ(s.DataTypeName(), "Character");
  EXPECT_EQ(s.FileTypeName(), "ANSiMation");
  // The file has 5 bytes before the record, but the closing 0x1A is a mark and not art, which
  // leaves 4.
  EXPECT_EQ(split.content_size, 4u);
}

// The default record is patched byte by byte, to get paddings that mix NULs and blanks.
TEST(Sauce, TrimsBlanksAndNulsButNotInnerOnes) {
  Bytes record = Record({});
  // Title "a b" padded with NULs then blanks; the font name runs to its NUL only.
  const std::string title = std::string("a b\0\0  ", 7);
  // The title starts after the 7 bytes "SAUCE00". The lengths given to both strings keep their
  // inner NULs, where a plain literal would stop at the first one.
  std::copy(title.begin(), title.end(), record.begin() + 7);
  const std::string font = std::string("Amiga Topaz 1\0junk", 18);
  // The font name is the last field, 22 bytes from offset 106 to the end at 128. What follows its
  // first NUL must be ignored, even when it is not blank.
  std::copy(font.begin(), font.end(), record.begin() + 106);
  const auto split = ReadSauce(record);
  ASSERT_TRUE(split.sauce);
  EXPECT_EQ(split.sauce->title, "a b");
  EXPECT_EQ(split.sauce->font_name, "Amiga Topaz 1");
}

// A whole file and how it must be split. content_size is the number of bytes that belong to the
// art, and what labels the row in failures.
struct SplitCase {
  const char* what;
  Bytes file;
  bool has_record;
  std::size_t content_size;
  std::vector<std::string> comments;
};

// Joins the same pieces in different orders, so each row differs from its neighbours in one
// respect: the mark, the comment block, the count claimed or the size claimed.
TEST(Sauce, FindsTheArtsEndInEveryForm) {
  const Bytes art = ToBytes("\x1b[1;31mART\r\n");
  const std::size_t n = art.size();
  // Makes a record that claims the given number of comments and the given art size, whether or not
  // the file bears them out.
  auto record = [](std::uint8_t comments, std::uint32_t size = 0) {
    RecordFields f;
    f.comment_count = comments;
    f.file_size = size;
    return Record(f);
  };
  const Bytes eof = {0x1A};
  const Bytes two = CommentBlock({"first line", "second"});
  const Bytes three = CommentBlock({"one", "two", "three"});
  const std::vector<std::string> two_lines = {"first line", "second"};
  const std::vector<std::string> three_lines = {"one", "two", "three"};
  // The art is 12 bytes long. Without a record a final 0x1A stays part of the content, giving 13;
  // with one it is dropped, unless the record's size is exactly 13. A size that cannot be true,
  // such as 0xFFFFFFFF, changes nothing. For comments the block found counts more than the number
  // claimed: a claim of 1 before a block of three still gives three lines. A record must be the
  // last 128 bytes, so one extra byte after it makes all 129 content.
  const SplitCase cases[] = {
      {"no record", art, false, n, {}},
      {"no record, mark kept", Concat({art, eof}), false, n + 1, {}},
      {"record after the mark", Concat({art, eof, record(0)}), true, n, {}},
      {"record without the mark", Concat({art, record(0)}), true, n, {}},
      {"record only", record(0), true, 0, {}},
      {"mark and record only", Concat({eof, record(0)}), true, 0, {}},
      {"comments after the mark", Concat({art, eof, two, record(2)}), true, n, two_lines},
      {"comments without the mark", Concat({art, two, record(2)}), true, n, two_lines},
      {"claims more comments than there are", Concat({art, eof, two, record(5)}), true, n,
       two_lines},
      {"claims fewer comments than there are", Concat({art, eof, three, record(1)}), true, n,
       three_lines},
      {"claims none but has a block", Concat({art, eof, two, record(0)}), true, n, two_lines},
      {"claims comments, has no block", Concat({art, eof, record(3)}), true, n, {}},
      {"claims more comments than the file holds", Concat({eof, record(255)}), true, 0, {}},
      {"lies about the size", Concat({art, eof, record(0, 0xFFFFFFFF)}), true, n, {}},
      {"art's own last byte is 0x1A, size says so",
       Concat({art, eof, record(0, static_cast<std::uint32_t>(n + 1))}),
       true,
       n + 1,
       {}},
      {"SAUCE one byte early is no record", Concat({record(0), ToBytes("x")}), false, 129, {}},
      {"shorter than a record", ToBytes("SAUCE00"), false, 7, {}},
      {"empty", {}, false, 0, {}},
  };
  for (const SplitCase& c : cases) {
    const auto split = ReadSauce(c.file);
    EXPECT_EQ(split.sauce.has_value(), c.has_record) << c.what;
    EXPECT_EQ(split.content_size, c.content_size) << c.what;
    // Comments exist only inside a record. If one was expected but not found, the first check has
    // already reported it.
    if (split.sauce) {
      EXPECT_EQ(split.sauce->comments, c.comments) << c.what;
    }
  }
}

TEST(Sauce, ACommentBlockThatWouldStartBeforeTheFileIsNotRead) {
  // "COMNT" right at the start with one line claimed, but the file is too short for it: nothing
  // before offset 0 is read (the sanitizer build would catch it).
  Bytes file = Concat({ToBytes("COMNT"), ToBytes(std::string(10, 'x')), Record({})});
  // Sets the comment count, at offset 104 of the record that ends the file. One line needs 5 + 64
  // = 69 bytes before the record, but there are 15, so the block would have to start at -54.
  file[file.size() - 128 + 104] = 1;
  const auto split = ReadSauce(file);
  ASSERT_TRUE(split.sauce);
  EXPECT_TRUE(split.sauce->comments.empty());
  // With no block accepted, the 5 + 10 bytes before the record all remain art, "COMNT" included.
  EXPECT_EQ(split.content_size, 15u);
}

// tinfo1 and tinfo2 go into tinfo[0] and tinfo[1]. A width or lines of 0 means that the record
// does not tell.
struct GeometryCase {
  std::uint8_t data_type;
  std::uint8_t file_type;
  std::uint16_t tinfo1;
  std::uint16_t tinfo2;
  int width;
  int lines;
};

// The same numbers mean different things by type: 80 and 10 are cells for type 1/8 but nothing for
// 1/6. For data type 5 the width comes from the file type, 40 giving 80, and the 99s in tinfo are
// ignored.
TEST(Sauce, WidthAndLinesFollowTheDataType) {
  const GeometryCase cases[] = {
      {1, 0, 80, 50, 80, 50},    // ASCII
      {1, 1, 132, 40, 132, 40},  // ANSi
      {1, 2, 40, 25, 40, 25},    // ANSiMation
      {1, 3, 640, 350, 0, 0},    // RIP: pixels, not cells
      {1, 4, 80, 30, 80, 30},    // PCBoard
      {1, 5, 80, 10, 80, 10},    // Avatar
      {1, 6, 80, 10, 0, 0},      // HTML
      {1, 8, 80, 10, 80, 10},    // TundraDraw
      {5, 80, 0, 0, 160, 0},     // BinaryText: the file type is half the width
      {5, 40, 99, 99, 80, 0},   {6, 0, 160, 100, 160, 100},  // XBin
      {2, 10, 640, 480, 0, 0},                               // a PNG
      {0, 0, 80, 25, 0, 0},     {8, 0, 80, 25, 0, 0},
  };
  for (const GeometryCase& c : cases) {
    RecordFields f;
    f.data_type = c.data_type;
    f.file_type = c.file_type;
    f.tinfo[0] = c.tinfo1;
    f.tinfo[1] = c.tinfo2;
    // A record alone is a complete input; no art is needed to read its fields.
    const auto split = ReadSauce(Record(f));
    ASSERT_TRUE(split.sauce);
    // The int{} makes the message show numbers, as a std::uint8_t would be printed as a character.
    EXPECT_EQ(split.sauce->Width(), c.width) << int{c.data_type} << "/" << int{c.file_type};
    EXPECT_EQ(split.sauce->Lines(), c.lines) << int{c.data_type} << "/" << int{c.file_type};
  }
}

TEST(Sauce, FlagsGiveIceAndLetterSpacing) {
  struct Case {
    std::uint8_t flags;
    bool ice;
    int spacing;
  };
  // Bit 0 is iCE by itself. Of bits 1 and 2, one alone gives 8 or 9, while none or both give 0, so
  // 0x06 and 0xFF have no spacing. 0x18 sets other bits and must affect neither answer.
  const Case cases[] = {{0x00, false, 0}, {0x01, true, 0},  {0x02, false, 8}, {0x04, false, 9},
                        {0x05, true, 9},  {0x06, false, 0}, {0x18, false, 0}, {0xFF, true, 0}};
  for (const Case& c : cases) {
    RecordFields f;
    f.flags = c.flags;
    const auto split = ReadSauce(Record(f));
    ASSERT_TRUE(split.sauce);
    EXPECT_EQ(split.sauce->Ice(), c.ice) << int{c.flags};
    EXPECT_EQ(split.sauce->LetterSpacing(), c.spacing) << int{c.flags};
  }
}

TEST(Sauce, NamesTheTypes) {
  struct Case {
    std::uint8_t data_type;
    std::uint8_t file_type;
    std::string_view data_name;
    std::string_view file_name;
  };
  // A file type has a meaning only within its data type. An unlisted one, such as 1/9, is
  // "Unknown", while data types without a list of their own repeat the data type's name. That
  // includes 5/80, where the 80 is a width and not a kind of file.
  const Case cases[] = {{1, 1, "Character", "ANSi"},
                        {1, 8, "Character", "TundraDraw"},
                        {1, 9, "Character", "Unknown"},
                        {2, 10, "Bitmap", "PNG"},
                        {4, 24, "Audio", "IT"},
                        {5, 80, "BinaryText", "BinaryText"},
                        {6, 0, "XBin", "XBin"},
                        {7, 0, "Archive", "ZIP"},
                        {8, 0, "Executable", "Executable"},
                        {9, 0, "Unknown", "Unknown"}};
  for (const Case& c : cases) {
    // No file is read here: the names depend on these two fields alone, so a record filled in by
    // hand will do.
    formats::SauceRecord s;
    s.data_type = c.data_type;
    s.file_type = c.file_type;
    EXPECT_EQ(s.DataTypeName(), c.data_name);
    EXPECT_EQ(s.FileTypeName(), c.file_name);
  }
}

}  // namespace
