// quire-convert with standard error on a terminal: the progress bar counts every file, a failure
// is written on a line of its own, and the bar is gone at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_terminal.h"
#include "temp_dir.h"

namespace term {
namespace {

TEST(ConvertTerm, TheBarCountsEveryFileAndAFailureShowsOnItsOwnLine) {
  TempDir dir{"quire-convert-term"};
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i)
    files.push_back(dir.Write("f" + std::to_string(i) + ".ans", "art").string());
  // A PNG image among the art: it fails with the reason, the others convert.
  files.insert(files.begin() + 3,
               dir.Write("picture.png", std::string("\x89PNG\r\n\x1a\n", 8)).string());

  RunOptions options;
  options.argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\"",         QUIRE_CONVERT, "--to", "txt", "-j",
                  "2",       "-o", (dir.path() / "out").string()};
  options.argv.insert(options.argv.end(), files.begin(), files.end());
  options.cols = 132;
  options.screen = "$ quire-convert\r\n";
  options.cwd = dir.path().string();
  const RunResult r = RunInTerminal(options);
  ASSERT_FALSE(r.timed_out) << r.screen->Dump();
  EXPECT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exit_code, 1);

  // Every count from 1 to 7 was drawn, the last with a full bar; then the bar line is cleared.
  for (int done = 1; done <= 7; ++done)
    EXPECT_NE(r.output.find("] " + std::to_string(done) + "/7"), std::string::npos) << done;
  EXPECT_NE(r.output.find("\r[" + std::string(40, '#') + "] 7/7\r\x1b[K"), std::string::npos);
  EXPECT_EQ(r.output.substr(r.output.size() - 4), "\r\x1b[K");

  const std::string failed = "quire-convert: " + (dir.path() / "picture.png").string() +
                             ": PNG image, 8 bytes: not a picture of text cells";
  const auto at = r.screen->Find(failed);
  ASSERT_TRUE(at) << r.screen->Dump();
  const int row = at->second;
  EXPECT_EQ(r.screen->RowText(row), failed) << r.screen->Dump();
  // Nothing after it but the empty line the cursor ends on.
  EXPECT_EQ(r.screen->RowText(row + 1), "") << r.screen->Dump();
  EXPECT_EQ(r.screen->CursorRow(), row + 1);
  EXPECT_EQ(r.screen->CursorCol(), 1);
}

}  // namespace
}  // namespace term
