// Keys typed while a program starts (a command typed with the next keys right behind it) reach
// the program: the start-up's wait for the terminal's cursor answer keeps what else it reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "temp_dir.h"
#include "viewer_session.h"

namespace term {
namespace {

TEST(StartUpKeys, KeysTypedBeforeTheCursorAnswerAreKept) {
  TempDir dir("start-up-keys");
  dir.Write("alpha.ans", "ALPHA\r\n");
  dir.Write("beta.ans", "BETA\r\n");
  // Typed before the terminal (the test) answers the cursor query: a filter, then, once the
  // browser shows, Enter opens what the filter kept.
  Session s({QUIRE_BROWSE, dir.path().string()}, 80, 25, "$ quire-browse\r\n", dir.path().string());
  ASSERT_TRUE(s.Started());
  s.Send("/bet");
  ASSERT_TRUE(s.WaitFor([](const Terminal& t) { return t.Find("Filter: bet").has_value(); }))
      << s.Screen().Dump();
  EXPECT_FALSE(s.Screen().Find("alpha.ans").has_value()) << s.Screen().Dump();
  s.Send("\x1b");  // the filter goes
  ASSERT_TRUE(s.WaitFor([](const Terminal& t) { return t.Find("alpha.ans").has_value(); }))
      << s.Screen().Dump();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitExit()) << s.Screen().Dump();
  EXPECT_EQ(s.exit_code, 0);
}

}  // namespace
}  // namespace term
