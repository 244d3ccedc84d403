/*
 * Plays files from a scratch directory through the interpreter and checks the resulting screen.
 * Playback stops at the end of the file or at the first 0x1A byte. A missing file answers false,
 * while one that opens but cannot be read answers true and plays nothing.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform_temp_dir.h"
#include "player/play_file.h"
#include "player_fixture.h"

namespace {

TEST(PlayFileTest, PlaysUpToTheEndOrCtrlZ) {
  // A sequence that straddles the 128-byte buffer's edge, and text well past it.
  const std::string long_text = std::string(126, 'a') + "\x1b[5;9H" + std::string(200, 'b');
  // In the long text, after the jump to column 9 of row 5, the 200 letters take 72 cells there, 80
  // on row 6 and 48 on row 7, leaving the cursor at column 49.
  struct Case {
    std::string contents;
    std::string row1;
    Cursor end;
  } cases[] = {
      {"", "", {1, 1}},
      {"\x1a"
       "ABC",
       "",
       {1, 1}},
      {"AB\x1a"
       "CD\x1b[9;9H",
       "AB",
       {3, 1}},
      {"AB\r\nCD", "AB", {3, 2}},
      {long_text, std::string(80, 'a'), {49, 7}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    PlayerOnScreen p;
    EXPECT_TRUE(player::PlayFile(dir.MakeFile("art.ans", c.contents), p.interpreter));
    EXPECT_EQ(p.Row(1), c.row1);
    EXPECT_EQ(CursorOf(p.console), c.end) << testing::PrintToString(c.contents);
  }
}

TEST(PlayFileTest, WhatCannotBeReadPlaysNothing) {
  TempDir dir;
  PlayerOnScreen p;
  // Drops anything sent while the console was built, so bytes found later can only come from
  // playing.
  p.backend.Clear();
  EXPECT_FALSE(player::PlayFile(dir.path() + "/missing.ans", p.interpreter));
  EXPECT_TRUE(player::PlayFile(dir.path(), p.interpreter));  // opens, but the read fails
  EXPECT_TRUE(p.backend.Bytes().empty());
}

}  // namespace
