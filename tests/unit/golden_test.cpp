// The dump programs on our own small pictures, against their expected dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dump_runner.h"
#include "profile.h"

namespace {

// Runs the dump program on each .ans picture in the golden directory and compares its output byte
// for byte with the JSON stored beside it, then checks the exit codes and one-line messages of
// runs that must fail.
const std::string kGoldenDir = QUIRE_SOURCE_DIR "/tests/golden";

// A file that cannot be opened reads as an empty string, so the caller checks that it exists
// first.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GoldenDump, EveryFixturePrintsItsExpectedPicture) {
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kGoldenDir)) {
    if (entry.path().extension() != ".ans") continue;
    const std::string stem = entry.path().stem().string();
    // A dump named for the current profile wins; the plain stem.json is used only when that one is
    // absent.
    std::filesystem::path expected = kGoldenDir + "/" + stem + "." + profile::kName + ".json";
    if (!std::filesystem::exists(expected)) expected = kGoldenDir + "/" + stem + ".json";
    ASSERT_TRUE(std::filesystem::exists(expected)) << "no expected dump for " << stem;
    DumpResult dump = RunDump(kGoldenDir, entry.path().filename().string());
    EXPECT_EQ(dump.exit_code, 0) << stem;
    EXPECT_EQ(dump.out, ReadFile(expected)) << stem;
    ++checked;
  }
  // Without this, a directory with no pictures would compare nothing and still pass.
  EXPECT_GE(checked, 5);
}

TEST(GoldenDump, UsageAndMissingFile) {
  DumpResult usage = RunDump(kGoldenDir, "", true);
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_NE(usage.out.find("usage"), std::string::npos);
  EXPECT_EQ(std::count(usage.out.begin(), usage.out.end(), '\n'), 1);

  DumpResult missing = RunDump(kGoldenDir, "no-such-picture.ans", true);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.out.find("no-such-picture.ans"), std::string::npos);
  EXPECT_EQ(std::count(missing.out.begin(), missing.out.end(), '\n'), 1);

  // The path exists but is a directory, which must fail with 1 just as a missing file does.
  DumpResult directory = RunDump(kGoldenDir, ".", true);
  EXPECT_EQ(directory.exit_code, 1);
}

}  // namespace
