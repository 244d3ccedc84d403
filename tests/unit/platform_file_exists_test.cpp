/*
 * Checks FileExists against real entries in a scratch directory. It answers true for names that
 * lead to an existing file, even one with no permission bits, and false for directories, missing
 * names and paths that cannot be resolved. The second test pins down where a name with an embedded
 * NUL ends.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform_temp_dir.h"
#include "support/platform.h"

namespace {

TEST(FileExistsTest, AnswersForFilesOnlyAndTurnsFailuresIntoFalse) {
  TempDir dir;
  const std::string file = dir.MakeFile("art.ans");
  const std::string read_only = dir.MakeFile("locked.ans");
  chmod(read_only.c_str(), 0444);
  const std::string unreadable = dir.MakeFile("secret.ans");
  chmod(unreadable.c_str(), 0);
  const std::string hidden = dir.MakeFile(".hidden.ans");
  mkdir((dir.path() + "/pictures").c_str(), 0755);

  struct Case {
    std::string name;
    bool exists;
  } cases[] = {
      {file, true},
      {read_only, true},
      {unreadable, true},  // the attributes can still be read
      {hidden, true},
      {dir.path() + "/pictures", false},
      {dir.path() + "/pictures/", false},
      {dir.path(), false},
      {dir.path() + "/missing.ans", false},
      {dir.path() + "/missing/art.ans", false},
      {file + "/inner", false},  // a path through a file
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(ByteString(c.name)), c.exists) << c.name;
  }
}

TEST(FileExistsTest, NulEndsTheName) {
  TempDir dir;
  const std::string file = dir.MakeFile("art.ans");
  // The explicit lengths keep the NUL inside the string. Cut there, the three names become the
  // file itself, the directory with a trailing slash, and nothing at all.
  EXPECT_TRUE(FileExists(ByteString(file + std::string("\0.bak", 5))));
  EXPECT_FALSE(FileExists(ByteString(dir.path() + std::string("/\0art.ans", 9))));
  EXPECT_FALSE(FileExists(ByteString(std::string("\0", 1) + file)));
}

}  // namespace
