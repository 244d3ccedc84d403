// The engine in the 16-bit profile: parameters and sums wrap at 16 bits, and the picture holds no
// more than 16380 rows.
#include <gtest/gtest.h>

#include <string>

#include "../unit/dump_runner.h"
#include "../unit/picture_fixture.h"
#include "support/ansi.h"

namespace {

TEST(Engine16, ParametersAreReadModulo65536AsSigned) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {{"65537", 1},
                        {"40000", -25536},
                        {"32767", 32767},
                        {"32768", -32768},
                        {"65536", 0},
                        {"00000000065538", 2},
                        {"99999999999999999999", -1}};  // 10^20 - 1 = -1 modulo 2^16
  for (const Case& c : cases) {
    const ByteString text(c.text);
    EXPECT_EQ(ansi::ParamReader<profile::Int>(text).Next(), c.value) << c.text;
  }
}

TEST(Engine16, WrappedParametersMoveTheCursor) {
  const MoveCase cases[] = {
      {3, 5, "\x1b[65537A", 3, 4},       {10, 2, "\x1b[40000D", 80, 2},
      {10, 2, "\x1b[40000C", 1, 2},      {3, 5, "\x1b[40000B", 3, 1},
      {9, 9, "\x1b[65535;65535H", 1, 1}, {1, 10000, "\x1b[40000A", 1, 1},  // 35536 wraps
  };
  ExpectMoves(cases);
}

TEST(Engine16DeathTest, AMoveFarBelowThePictureEndsWithError214) {
  EXPECT_EXIT(
      {
        FreshPicture f;
        Feed(f.picture, "\x1b[40000A");  // up by -25536: down to row 25537
      },
      testing::ExitedWithCode(214), "");
}

TEST(Engine16DeathTest, TheLineCollectionHoldsNoMoreThan16380Rows) {
  EXPECT_EXIT(
      {
        TLineCollection lines(16, 16);
        for (int i = 0; i < 16380; ++i) lines.Insert(PictureLine());
        std::fputs("full\n", stderr);
        lines.Insert(PictureLine());
      },
      testing::ExitedWithCode(214), "full");
}

// Line breaks: two rows to start with, one more for every break.
std::string Breaks(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += "x\n";
  return bytes;
}

TEST(Engine16, AFileNeedingMoreThan16380RowsEndsTheDumpWithExitCode214) {
  ScratchFile fits(Breaks(16378));
  ScratchFile too_long(Breaks(16379));
  const std::string fits_name = fits.path().substr(5);  // without "/tmp/"
  const std::string too_long_name = too_long.path().substr(5);

  DumpResult ok = RunDump("/tmp", fits_name);
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_NE(ok.out.find("\"cursor\":[1,16379]"), std::string::npos);

  DumpResult full = RunDump("/tmp", too_long_name);
  EXPECT_EQ(full.exit_code, 214);
  // No picture; the 16-bit fault report goes to standard output.
  EXPECT_EQ(full.out.find('{'), std::string::npos);
  EXPECT_EQ(full.out.rfind("\r\nA bug #214, was founded at ", 0), 0u) << full.out;
}

}  // namespace
