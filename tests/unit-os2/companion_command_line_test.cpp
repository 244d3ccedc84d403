// The companions' command lines as a user meets them: what each program prints and how it ends
// for a command line, a mistake in one, and standard output that cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "program_runner.h"
#include "support/command_line.h"

namespace {

// Runs the three companion programs as separate processes and compares their exit status and
// output with the exact text a user should see, then calls the command-line scanner and the number
// reader directly. Each test walks a table of cases, and SCOPED_TRACE names the case in a failure.
// The expected wording is spelled out here rather than taken from the programs, so changing a
// message means changing its row too.
const std::string kConvert = QUIRE_CONVERT;
const std::string kPlay = QUIRE_PLAY;
const std::string kBrowse = QUIRE_BROWSE;

// path points at one of the strings above, and name is the word the program prints for itself in
// its version and help text.
struct Program {
  const std::string* path;
  const char* name;
};
const Program kPrograms[] = {
    {&kConvert, "quire-convert"}, {&kPlay, "quire-play"}, {&kBrowse, "quire-browse"}};

// Builds the whole of standard error for a usage mistake, both lines with their newlines: for
// "quire-play" and "option '--baud' needs a value" it gives "quire-play: option '--baud' needs a
// value", then "Try 'quire-play --help' for more information."
std::string Usage(const std::string& program, const std::string& message) {
  return program + ": " + message + "\nTry '" + program + " --help' for more information.\n";
}

TEST(CompanionCommandLine, MistakesAreNamedInOneWordingWithStatus2) {
  struct Case {
    // A reference, so each row must be given a string that outlives the table, as the file-level
    // paths do.
    const std::string& program;
    std::vector<std::string> args;
    std::string message;
  };
  // The tail shared by the browser's baud messages. The rows with 299 and 115201 sit one step
  // outside the range on either side.
  const std::string browse_baud = "0, unpaced or a whole number from 300 to 115200 is needed";
  // A mistake counts even after a request for help: "--help --colour" is refused, not answered.
  // "--i" fails because it begins both --ice and --info, and "-xj2" is refused at its first
  // letter, before j is reached.
  const Case cases[] = {
      {kBrowse, {"--baud"}, "option '--baud' needs a value"},
      {kBrowse, {"--baud", "1"}, "bad baud rate '1': " + browse_baud},
      {kBrowse, {"--baud=299"}, "bad baud rate '299': " + browse_baud},
      {kBrowse, {"--baud", "115201", "."}, "bad baud rate '115201': " + browse_baud},
      {kBrowse, {"--baud", "4294967295"}, "bad baud rate '4294967295': " + browse_baud},
      {kBrowse, {"--baud", "-300"}, "bad baud rate '-300': " + browse_baud},
      {kBrowse, {"a", "b"}, "one path at most may be given"},
      {kBrowse, {"--help", "--colour"}, "unknown option '--colour'"},
      {kPlay,
       {"--baud", "0", "a"},
       "bad baud rate '0': a whole number from 1 to 4294967295 is needed"},
      {kPlay, {"a", "--baud"}, "option '--baud' needs a value"},
      {kPlay, {"--i", "a"}, "ambiguous option '--i': --ice or --info"},
      {kConvert, {"--to"}, "option '--to' needs a value"},
      {kConvert, {"-j"}, "option '-j' needs a value"},
      {kConvert, {"-xj2", "a"}, "unknown option '-x'"},
      {kConvert, {"--version=1"}, "option '--version' takes no value"},
      {kConvert, {"--output", "", "a"}, "option '--output' needs a value"},
      {kConvert, {"-o", "-", "a", "b"}, "several files need '-o DIR' for what they become"},
      // What the user typed is echoed with its control bytes shown, never sent to the terminal.
      {kBrowse, {"--x\x1b[2J"}, "unknown option '--x\\x1b[2J'"},
      {kPlay, {"--\x1b]0;title\x07", "a"}, "unknown option '--\\x1b]0;title\\x07'"},
      {kConvert, {"-\x9b", "a"}, "unknown option '-\\x9b'"},
      {kConvert,
       {"--to", "\x1b[31mpng", "a"},
       "unknown format '\\x1b[31mpng': utf8, txt, html, png, json, sixel, kitty, iterm, auto, gif, "
       "apng, webp or cast"},
      {kBrowse, {"--baud", "9600\x1b[H"}, "bad baud rate '9600\\x1b[H': " + browse_baud},
  };
  for (const Case& c : cases) {
    // Keeps what follows the last slash. A path without one is kept whole, since rfind then gives
    // npos and npos + 1 wraps to 0.
    const std::string name = c.program.substr(c.program.rfind('/') + 1);
    SCOPED_TRACE(name + ": " + c.message);
    const ProgramRun run = RunProgram(c.program, c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, Usage(name, c.message));
    // The complaint belongs on standard error alone, so that output piped to another program never
    // carries it.
    EXPECT_EQ(run.out, "");
  }
}

TEST(CompanionCommandLine, HelpAndVersion) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const ProgramRun version = RunProgram(*p.path, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string(p.name) + " " + QUIRE_VERSION + "\n");
    EXPECT_EQ(version.err, "");
    // "--he" is a shortened --help, accepted because no other option of these programs begins that
    // way.
    for (const char* help : {"--help", "-h", "--he"}) {
      const ProgramRun run = RunProgram(*p.path, {help});
      EXPECT_EQ(run.exit_code, 0) << help;
      // The 0 is only where the search starts: the usage line may stand anywhere in the help.
      EXPECT_NE(run.out.find(std::string(p.name) + " [", 0), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("--version"), std::string::npos);
      EXPECT_EQ(run.err, "");
    }
  }
  // Values in range are taken, whatever ends the run.
  EXPECT_EQ(RunProgram(kBrowse, {"--baud", "300", "--version"}).exit_code, 0);
  // 115200 is the top of the range and 300 above is the bottom, so both ends are inclusive. Asking
  // for help or the version lets the browser end by itself.
  EXPECT_EQ(RunProgram(kBrowse, {"--baud=115200", "--help"}).exit_code, 0);
  EXPECT_EQ(RunProgram(kBrowse, {"--baud", "unpaced", "-h"}).exit_code, 0);
}

// Every write to standard output that fails names its reason and ends with status 1.
TEST(CompanionCommandLine, StandardOutputThatCannotBeWritten) {
  TempDir dir;
  const std::string art = dir.MakeFile("a.ans", "\x1b[31mart\x1b[0m\r\n");
  // The system's text for ENOSPC. Each expected message below must end with this string, because
  // the closed-pipe check cuts it off by length.
  const std::string full = ": cannot write: No space left on device\n";
  struct Case {
    const std::string& program;
    std::vector<std::string> args;
    std::string err;
  };
  // Conversions name the input file before the reason, while help, version and --info name only
  // the program. "-o /dev/stdout" reaches the same full device by way of a path.
  const Case cases[] = {
      {kConvert, {"--help"}, "quire-convert" + full},
      {kConvert, {"--version"}, "quire-convert" + full},
      {kConvert, {"--info", art}, "quire-convert" + full},
      {kConvert, {"--to", "txt", art}, "quire-convert: " + art + full},
      {kConvert, {"--to", "png", art}, "quire-convert: " + art + full},
      {kConvert, {"--to", "json", "-o", "/dev/stdout", art}, "quire-convert: " + art + full},
      {kPlay, {"--help"}, "quire-play" + full},
      {kPlay, {"--version"}, "quire-play" + full},
      {kPlay, {"--info", art}, "quire-play" + full},
      {kPlay, {art}, "quire-play" + full},
      {kBrowse, {"--help"}, "quire-browse" + full},
      {kBrowse, {"--version"}, "quire-browse" + full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // /dev/full opens normally and fails every write with ENOSPC. With buffered output the error
    // may surface only at a flush, so the final flush has to be checked as well.
    const ProgramRun run = RunProgram(c.program, c.args, "", {}, "/dev/full");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.err);
    // A pipe whose reader has gone (`| head`) says so the same way.
    const ProgramRun closed = RunProgram(c.program, c.args, "", {}, kClosedPipe);
    // Status 1 means the program ended by itself: the default action of SIGPIPE would have killed
    // it before it could print a reason.
    EXPECT_EQ(closed.exit_code, 1);
    EXPECT_EQ(closed.err,
              c.err.substr(0, c.err.size() - full.size()) + ": cannot write: Broken pipe\n");
  }
}

// The scanner on its own: what each kind of argument becomes.
TEST(CompanionCommandLine, ScannerReadsTheGnuWay) {
  // The ids are 0 to 3 in this order, and they are the digits seen in the expected "id=value;"
  // strings.
  enum : int { kLoud, kLevel, kName, kColours };
  // Each row holds the long name, the short letter or 0 for none, whether a value is taken, and
  // the id. Help and version are not listed, yet the cases expect them to be recognised, so the
  // scanner supplies them itself.
  const command_line::Option options[] = {
      {"loud", 'l', false, kLoud},    {"level", 'L', true, kLevel},  {"name", 0, true, kName},
      {"colours", 0, true, kColours}, {"colors", 0, true, kColours},
  };
  using Action = command_line::Scan::Action;
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string given;  // "id=value;" for each option met
    std::vector<std::string> operands;
    std::string error;
  };
  // In "-lL3" l takes no value, so scanning goes on to L, which takes the rest, giving "0=;1=3;".
  // An option that needs a value takes the next argument even if it starts with a dash, so "-L -l"
  // gives "1=-l;". A lone "-" is an operand, and "--" makes operands of all that follows.
  const Case cases[] = {
      {{"a", "-l", "b"}, Action::kRun, "0=;", {"a", "b"}, ""},
      {{"-lL3", "x"}, Action::kRun, "0=;1=3;", {"x"}, ""},
      {{"-L", "-l"}, Action::kRun, "1=-l;", {}, ""},
      {{"--lo", "--lev=2", "--name", "n"}, Action::kRun, "0=;1=2;2=n;", {}, ""},
      {{"--name="}, Action::kRun, "2=;", {}, ""},
      {{"-", "--", "-l", "--name"}, Action::kRun, "", {"-", "-l", "--name"}, ""},
      {{"--l"}, Action::kUsageError, "", {}, "ambiguous option '--l': --loud or --level"},
      // Two spellings of one option are one option.
      {{"--colo", "16", "--colors=8"}, Action::kRun, "3=16;3=8;", {}, ""},
      {{"--"}, Action::kRun, "", {}, ""},
      {{"--=x"}, Action::kUsageError, "", {}, "unknown option '--'"},
      {{"--loud=1"}, Action::kUsageError, "", {}, "option '--loud' takes no value"},
      {{"-l", "-L"}, Action::kUsageError, "0=;", {}, "option '-L' needs a value"},
      {{"--name"}, Action::kUsageError, "", {}, "option '--name' needs a value"},
      {{"--name", "bad", "--loud"}, Action::kUsageError, "2=bad;", {}, "bad name 'bad'"},
      {{"--version", "a"}, Action::kVersion, "", {"a"}, ""},
      {{"a", "-h"}, Action::kHelp, "", {"a"}, ""},
      {{"-h", "--name", "bad"}, Action::kUsageError, "2=bad;", {}, "bad name 'bad'"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    std::vector<std::string> storage{"program"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into storage, so it must be complete by now: adding a string later could
    // move the others and leave argv dangling.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::string given;
    const command_line::Scan scan = command_line::ScanCommandLine(
        static_cast<int>(storage.size()), argv.data(), options,
        [&](int id, std::string_view value) -> std::string {
          // Recorded before the value is judged, so a refused one still shows, as in "2=bad;". The
          // --loud after it does not, which proves that scanning stops at the first refusal.
          given += std::to_string(id) + "=" + std::string(value) + ";";
          // An empty string accepts the value; any other text becomes the scan's error.
          return value == "bad" ? "bad name 'bad'" : "";
        });
    EXPECT_EQ(scan.action, c.action);
    EXPECT_EQ(given, c.given);
    EXPECT_EQ(scan.error, c.error);
    // After a usage error the operands are left unchecked, so nothing here fixes what they hold.
    if (c.action != Action::kUsageError) {
      EXPECT_EQ(scan.operands, c.operands);
    }
  }
}

TEST(CompanionCommandLine, WholeNumbers) {
  struct Case {
    const char* text;
    bool ok;
    std::uint64_t value;
  };
  // Only plain digits pass: signs, spaces and "3e2" are refused, though the last could be read as
  // 300. The long row of nines exceeds 64 bits and must be refused, not wrapped into some smaller
  // number.
  const Case cases[] = {{"300", true, 300},
                        {"115200", true, 115200},
                        {"299", false, 0},
                        {"115201", false, 0},
                        {"", false, 0},
                        {"+300", false, 0},
                        {"-300", false, 0},
                        {" 300", false, 0},
                        {"300 ", false, 0},
                        {"3e2", false, 0},
                        {"99999999999999999999999", false, 0}};
  for (const Case& c : cases) {
    std::uint64_t value = 0;
    EXPECT_EQ(command_line::WholeNumber(c.text, 300, 115200, value), c.ok) << c.text;
    // Refused rows expect 0, the starting value, so a number that was read but is out of range,
    // such as 299, must not reach the caller.
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
