/*
 * Checks three services of the platform layer: the first command-line argument, whether a file
 * exists, and a millisecond clock. The argument cases compare strings, the file cases make real
 * files in a temporary directory, and the clock case compares two readings in a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/first_argument.h"
#include "../unit/platform_temp_dir.h"
#include "support/platform.h"

namespace {

// A quote left open in one argument carries on into the next, with a blank between. A bare empty
// argument is passed over, but a quoted empty one counts as the first.
TEST(Os2ArgumentTest, QuotedRunsStayOneArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string first;
  } cases[] = {
      {{}, ""},
      {{"art.ans"}, "art.ans"},
      {{"a.ans", "b.ans"}, "a.ans"},
      {{"my art.ans"}, "my art.ans"},  // the shell's one argument stays one
      {{"my art.ans", "b"}, "my art.ans"},
      {{"my\tart.ans"}, "my\tart.ans"},
      {{"\"q\".ans"}, "q.ans"},  // quotes are dropped
      {{"\"my", "art.ans\""}, "my art.ans"},
      {{"", "b.ans"}, "b.ans"},
      {{"\"\"", "b.ans"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(First(c.args).str(), c.first);
}

TEST(Os2FileExistsTest, UsesTheWholeName) {
  TempDir dir;
  const std::string prefix = dir.path() + "/";
  // The directory counts towards the 79 and 100 characters. A check that looked at just 79 of them
  // would find this file when asked for the longer name below.
  const std::string name79 = dir.MakeFile(std::string(79 - prefix.size(), 'a'));
  const std::string name100 = dir.MakeFile(std::string(100 - prefix.size(), 'b'));
  EXPECT_TRUE(FileExists(ByteString(name79)));
  EXPECT_FALSE(FileExists(ByteString(name79 + ".ans")));
  EXPECT_TRUE(FileExists(ByteString(name100)));
}

TEST(Os2ClockTest, ReadingsDoNotGoBack) {
  const std::int32_t first = ClockMs();
  const std::int32_t second = ClockMs();
  // Differences are taken modulo 2^32; a step back would show as a huge one.
  const std::uint32_t difference =
      static_cast<std::uint32_t>(second) - static_cast<std::uint32_t>(first);
  EXPECT_LT(difference, 0x80000000u);
}

}  // namespace
