// quire-play's command line: what each one asks for, and the message for each mistake.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/play_options.h"

namespace {

using Action = player::ParsedCommandLine::Action;

// Turns a list of arguments into the argc and argv a main function gets. The program name is
// inserted before any pointer is taken, because the insert moves the strings. The copy held in
// args keeps the characters writable and alive for the whole call.
player::ParsedCommandLine Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "quire-play");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null is part of argv but not of argc, which is counted from args.
  argv.push_back(nullptr);
  return player::ParsePlayCommandLine(static_cast<int>(args.size()), argv.data());
}

// Each row gives the arguments after the program name and the result they must parse to.
TEST(QuirePlayOptions, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    // 0 stands for no --baud given, which cannot clash with a real rate because "--baud 0" is
    // refused. In rows that don't expect kRun, baud, ice and files are only fillers.
    std::uint32_t baud;
    bool ice;
    std::vector<std::string> files;
    std::string error;  // the whole message
  };
  // 4294967295 is 2^32 - 1, the largest std::uint32_t. The rows test both edges: 4294967295
  // passes, while 0 and 4294967296 are refused.
  const std::string range = "a whole number from 1 to 4294967295 is needed";
  const Case cases[] = {
      {{"a.ans"}, Action::kRun, 0, false, {"a.ans"}, ""},
      {{"a.ans", "b.ans", "c.ans"}, Action::kRun, 0, false, {"a.ans", "b.ans", "c.ans"}, ""},
      {{"--baud", "2400", "a.ans"}, Action::kRun, 2400, false, {"a.ans"}, ""},
      {{"--baud=14400", "--ice", "a.ans"}, Action::kRun, 14400, true, {"a.ans"}, ""},
      {{"a.ans", "--ice", "b.ans", "--baud", "300"},
       Action::kRun,
       300,
       true,
       {"a.ans", "b.ans"},
       ""},
      {{"--baud", "300", "--baud", "1200", "a"}, Action::kRun, 1200, false, {"a"}, ""},
      {{"--baud", "4294967295", "a"}, Action::kRun, 4294967295u, false, {"a"}, ""},
      {{"--ba", "75", "--ic", "a"}, Action::kRun, 75, true, {"a"}, ""},  // unique abbreviations
      {{"--i", "a"}, Action::kUsageError, 0, false, {}, "ambiguous option '--i': --ice or --info"},
      {{"--ice", "--no-ice", "a"}, Action::kRun, 0, false, {"a"}, ""},
      {{"--no-ice", "--ice", "a"}, Action::kRun, 0, true, {"a"}, ""},
      {{"--no-ice=1", "a"}, Action::kUsageError, 0, false, {}, "option '--no-ice' takes no value"},
      {{"--info=x", "a"}, Action::kUsageError, 0, false, {}, "option '--info' takes no value"},
      {{"--", "--ice", "-"}, Action::kRun, 0, false, {"--ice", "-"}, ""},
      {{"--help"}, Action::kHelp, 0, false, {}, ""},
      {{"-h", "a.ans"}, Action::kHelp, 0, false, {}, ""},
      {{"--help", "--baud", "x"}, Action::kUsageError, 0, false, {}, "bad baud rate 'x': " + range},
      {{}, Action::kUsageError, 0, false, {}, "no file given"},
      {{"--ice"}, Action::kUsageError, 0, false, {}, "no file given"},
      {{"--loop", "a"}, Action::kUsageError, 0, false, {}, "unknown option '--loop'"},
      {{"--loop=3", "a"}, Action::kUsageError, 0, false, {}, "unknown option '--loop'"},
      {{"-x", "a"}, Action::kUsageError, 0, false, {}, "unknown option '-x'"},
      {{"--\x1b[2J", "a"}, Action::kUsageError, 0, false, {}, "unknown option '--\\x1b[2J'"},
      {{"--ice=yes", "a"}, Action::kUsageError, 0, false, {}, "option '--ice' takes no value"},
      {{"--help=1"}, Action::kUsageError, 0, false, {}, "option '--help' takes no value"},
      {{"a", "--baud"}, Action::kUsageError, 0, false, {}, "option '--baud' needs a value"},
      {{"--baud", "", "a"}, Action::kUsageError, 0, false, {}, "bad baud rate '': " + range},
      {{"--baud", "0", "a"}, Action::kUsageError, 0, false, {}, "bad baud rate '0': " + range},
      {{"--baud", "-300", "a"},
       Action::kUsageError,
       0,
       false,
       {},
       "bad baud rate '-300': " + range},
      {{"--baud", "+300", "a"},
       Action::kUsageError,
       0,
       false,
       {},
       "bad baud rate '+300': " + range},
      {{"--baud", "2400bps", "a"},
       Action::kUsageError,
       0,
       false,
       {},
       "bad baud rate '2400bps': " + range},
      {{"--baud", " 2400", "a"},
       Action::kUsageError,
       0,
       false,
       {},
       "bad baud rate ' 2400': " + range},
      {{"--baud", "4294967296", "a"},
       Action::kUsageError,
       0,
       false,
       {},
       "bad baud rate '4294967296': " + range},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    // All rows share the same checks below, so a failure needs the joined arguments to tell which
    // row it came from.
    SCOPED_TRACE(line);
    const player::ParsedCommandLine got = Parse(c.args);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.error, c.error);
    // Options are compared only when there is something to play; for help and usage errors the
    // test leaves their contents open.
    if (c.action == Action::kRun) {
      EXPECT_EQ(got.options.baud, c.baud);
      EXPECT_EQ(got.options.ice, c.ice);
      EXPECT_EQ(got.options.files, c.files);
    }
  }
}

TEST(QuirePlayOptions, FileProblems) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir =
      fs::temp_directory_path() / ("quire-play-files-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "art.ans") << "x";
  // Written before its mode becomes 0, since afterwards an ordinary user could not open it.
  std::ofstream(dir / "locked.ans") << "x";
  ::chmod((dir / "locked.ans").c_str(), 0);
  // An empty string means no problem; otherwise the text is the system's wording for the error.
  EXPECT_EQ(player::FileProblem((dir / "art.ans").string()), "");
  EXPECT_EQ(player::FileProblem((dir / "missing.ans").string()), "No such file or directory");
  EXPECT_EQ(player::FileProblem(dir.string()), "Is a directory");
  // Root passes the permission check even with mode 0, so the refusal can be expected only from
  // other users.
  if (::geteuid() != 0) {
    EXPECT_EQ(player::FileProblem((dir / "locked.ans").string()), "Permission denied");
  }
  // Deleting locked.ans needs write permission on the directory, not on the file.
  fs::remove_all(dir);
}

TEST(QuirePlayOptions, PrintableNames) {
  EXPECT_EQ(player::Printable("art.ans"), "art.ans");
  // Only the control bytes change, each into \x and two lowercase hex digits; the "[2J" after the
  // escape byte stays as harmless text.
  EXPECT_EQ(player::Printable("a\x1b[2J\x7f\tb"), "a\\x1b[2J\\x7f\\x09b");
  // The last character ends in byte 9b, the same value as a raw C1 control, so bytes must be
  // judged as whole UTF-8 sequences.
  EXPECT_EQ(player::Printable("caf\xc3\xa9 \xc4\x9b"), "caf\xc3\xa9 \xc4\x9b");  // UTF-8 stays
  // C1 controls, raw or as UTF-8, would act on many terminals.
  EXPECT_EQ(player::Printable("a\x9b"
                              "2Jb"),
            "a\\x9b2Jb");
  // Here 9b follows c2, which encodes U+009B, so both bytes are escaped. The literals are split
  // because a hex escape would otherwise swallow the digits after it.
  EXPECT_EQ(player::Printable("a\xc2\x9b"
                              "2J\xc2\x9d"
                              "0;x"),
            "a\\xc2\\x9b2J\\xc2\\x9d0;x");
}

}  // namespace
