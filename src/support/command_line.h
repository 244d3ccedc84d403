// The command line of every companion program: one scanner over a table of options, one wording
// for every mistake, value checks with ranges, and the early ends (--help, --version, a wrong
// command line). Whatever the user typed is echoed through ShownName, so no byte of it acts on
// the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

struct Option {
  std::string_view name;  // the long form, without "--"
  char letter = 0;        // the short form; 0: none
  bool takes_value = false;
  int id = 0;  // what the handler is given
};

// Called for each option as it is met, with its value ("" for one that takes none). Returns
// empty when the value is fine, else the whole message (see BadValue).
using Handler = std::function<std::string(int id, std::string_view value)>;

// What a command line asks for: to run, or one of the early ends.
enum class Action { kRun, kHelp, kVersion, kUsageError };

struct Scan {
  using Action = command_line::Action;
  Action action = Action::kRun;
  std::vector<std::string> operands;  // the arguments that are not options, in order
  std::string error;                  // kUsageError: one line, without the program's name
};

// Reads argv (argv[0] is the program) the GNU way: options may follow operands, "--" ends them,
// a long option may be any unambiguous start of its name and takes its value after "=" or as the
// next argument, short ones group ("-hj4"), "-" is an operand. -h/--help and --version come
// with every table. The first mistake ends the scan and wins over --help and --version.
Scan ScanCommandLine(int argc, char* const* argv, std::span<const Option> options,
                     const Handler& handle);

// text as a whole number from low to high: digits only, no sign or spaces.
bool WholeNumber(std::string_view text, std::uint64_t low, std::uint64_t high,
                 std::uint64_t& value);

// "a whole number from LOW to HIGH"
std::string WholeNumberRange(std::uint64_t low, std::uint64_t high);

// "bad WHAT 'VALUE': NEEDED is needed", the value shown safely.
std::string BadValue(std::string_view what, std::string_view value, std::string_view needed);

// "unknown WHAT 'VALUE': CHOICES", for a value that must be one of a few words.
std::string UnknownChoice(std::string_view what, std::string_view value, std::string_view choices);

// Ends the program as action asks (the help, the version, or error for a wrong command line);
// returns for kRun.
void EndUnlessRun(std::string_view program, Action action, std::string_view error,
                  std::string_view help);

// Prints the help on standard output and ends with status 0; 1, with the reason on standard
// error, when it cannot be written.
[[noreturn]] void ExitWithHelp(std::string_view program, std::string_view help);

// Prints "PROGRAM VERSION" (the project's version) the same way.
[[noreturn]] void ExitWithVersion(std::string_view program);

// Names what is wrong with the command line on standard error, points at --help and ends with
// status 2.
[[noreturn]] void ExitWithUsageError(std::string_view program, std::string_view message);

// Writes text whole to standard output, unbuffered; when that fails, says why on standard error
// ("PROGRAM: cannot write: REASON") and returns false.
bool WriteStandardOutput(std::string_view program, std::string_view text);

}  // namespace command_line
