/*
 * Matches argv against a program's option table, hands the options it finds to the program's
 * handler and gathers operands, action and error into a Scan. Long and Short each find an option
 * and its value, then meet in Give, which settles help and version itself and passes other ids to
 * the handler. Mistakes from either path end in Fail, whose kUsageError stops the walk.
 * EndUnlessRun takes the resulting action and error and returns only for kRun; the Exit functions
 * write their text and finish in Halt.
 */
#include "support/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "support/shown_name.h"
#include "support/terminate.h"
#include "support/write_all.h"

#ifndef QUIRE_VERSION
#define QUIRE_VERSION "unknown"
#endif

namespace command_line {
namespace {

// A program's own table must not use these ids: Give would take such an option for help or version
// and the handler would never hear of it.
enum : int { kHelpId = -1, kVersionId = -2 };

constexpr Option kCommon[] = {
    {"help", 'h', false, kHelpId},
    {"version", 0, false, kVersionId},
};

// Good for one scan. It borrows the table and the handler, so both must outlive it.
class Scanner {
 public:
  Scanner(int argc, char* const* argv, std::span<const Option> options, const Handler& handle)
      : argc_(argc), argv_(argv), options_(options), handle_(handle) {}

  Scan Run() {
    // The position is a member because NextValue moves it past an option's value, which is then
    // not read again as an argument.
    for (at_ = 1; at_ < argc_ && scan_.action != Scan::Action::kUsageError; ++at_) {
      const std::string_view arg(argv_[at_]);
      // Tested before the long options, where a bare "--" would be an unknown option with an empty
      // name.
      if (arg == "--") {
        for (++at_; at_ < argc_; ++at_) scan_.operands.emplace_back(argv_[at_]);
        break;
      }
      if (arg.size() >= 2 && arg.substr(0, 2) == "--")
        Long(arg.substr(2));
      else if (arg.size() >= 2 && arg[0] == '-')
        Short(arg.substr(1));
      else
        scan_.operands.emplace_back(arg);
    }
    // The operands go, but handler calls made before the mistake are not undone.
    if (scan_.action == Scan::Action::kUsageError) scan_.operands.clear();
    return scan_;
  }

 private:
  // The common options come last, and the callers keep the last exact match, so they win over a
  // table entry with the same name or letter.
  template <typename F>
  void ForEachOption(F f) const {
    for (const Option& o : options_) f(o);
    for (const Option& o : kCommon) f(o);
  }

  void Fail(std::string message) {
    scan_.action = Scan::Action::kUsageError;
    scan_.error = std::move(message);
  }

  // The argument after the option's, as its value; false (and the mistake named) when none is
  // left.
  bool NextValue(std::string_view shown, std::string_view& value) {
    if (at_ + 1 >= argc_) {
      Fail("option '" + std::string(shown) + "' needs a value");
      return false;
    }
    // Taken whatever it looks like, even when it starts with "-" or is "--".
    value = argv_[++at_];
    return true;
  }

  void Long(std::string_view text) {
    // Only the first "=" divides: "--name=a=b" gives the value "a=b".
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const Option* found = nullptr;
    std::vector<const Option*> candidates;
    // An exact name wins even when longer names start with it; the candidates matter only without
    // one.
    ForEachOption([&](const Option& o) {
      if (o.name == name) found = &o;
      if (o.name.substr(0, name.size()) == name) candidates.push_back(&o);
    });
    // Names that all spell one option (colours and colors) are no choice to make.
    if (found == nullptr && !candidates.empty() &&
        std::all_of(candidates.begin(), candidates.end(),
                    [&](const Option* o) { return o->id == candidates.front()->id; }))
      found = candidates.front();
    // An empty name, as in "--=x", starts every option, so it is left to the unknown-option
    // message instead of listing the whole table.
    if (found == nullptr && candidates.size() > 1 && !name.empty()) {
      std::string names;
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Three candidates read "--a, --b or --c".
        names += i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ";
        names += "--" + std::string(candidates[i]->name);
      }
      Fail("ambiguous option '--" + ShownName(name) + "': " + names);
      return;
    }
    if (found == nullptr || name.empty()) {
      Fail("unknown option '--" + ShownName(name) + "'");
      return;
    }
    const std::string shown = "--" + std::string(found->name);
    std::string_view value;
    // Looks for the "=" itself, so "--help=" is refused too, though its value is empty.
    if (!found->takes_value && equals != std::string_view::npos) {
      Fail("option '" + shown + "' takes no value");
      return;
    }
    if (found->takes_value) {
      if (equals != std::string_view::npos)
        value = text.substr(equals + 1);
      else if (!NextValue(shown, value))
        return;
    }
    Give(*found, value);
  }

  void Short(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const Option* found = nullptr;
      ForEachOption([&](const Option& o) {
        if (o.letter != 0 && o.letter == letters[i]) found = &o;
      });
      if (found == nullptr) {
        Fail("unknown option '-" + ShownName(letters.substr(i, 1)) + "'");
        return;
      }
      std::string_view value;
      if (found->takes_value) {
        // The rest of the group is the value: "-j4".
        if (i + 1 < letters.size())
          value = letters.substr(i + 1);
        else if (!NextValue(std::string("-") + found->letter, value))
          return;
        Give(*found, value);
        return;
      }
      Give(*found, value);
      // Without this, the letters after a rejected one would still reach the handler.
      if (scan_.action == Scan::Action::kUsageError) return;
    }
  }

  // Of help and version, the first one met stays. The scan goes on after either, so a later
  // mistake can still replace it.
  void Give(const Option& o, std::string_view value) {
    if (o.id == kHelpId) {
      if (scan_.action != Scan::Action::kVersion) scan_.action = Scan::Action::kHelp;
      return;
    }
    if (o.id == kVersionId) {
      if (scan_.action != Scan::Action::kHelp) scan_.action = Scan::Action::kVersion;
      return;
    }
    std::string error = handle_(o.id, value);
    if (!error.empty()) Fail(std::move(error));
  }

  const int argc_;
  char* const* const argv_;
  const std::span<const Option> options_;
  const Handler& handle_;
  int at_ = 1;
  Scan scan_;
};

[[noreturn]] void ExitWithOutput(std::string_view program, std::string_view text) {
  Halt(WriteStandardOutput(program, text) ? 0 : 1);
}

}  // namespace

Scan ScanCommandLine(int argc, char* const* argv, std::span<const Option> options,
                     const Handler& handle) {
  return Scanner(argc, argv, options, handle).Run();
}

bool WholeNumber(std::string_view text, std::uint64_t low, std::uint64_t high,
                 std::uint64_t& value) {
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  // from_chars takes a leading '-'; a whole number here is digits only.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  // Trailing characters leave ptr short of end, and a number beyond 64 bits sets ec; value is
  // written only on success.
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || v < low || v > high) return false;
  value = v;
  return true;
}

std::string WholeNumberRange(std::uint64_t low, std::uint64_t high) {
  return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

std::string BadValue(std::string_view what, std::string_view value, std::string_view needed) {
  return "bad " + std::string(what) + " '" + ShownName(value) + "': " + std::string(needed) +
         " is needed";
}

std::string UnknownChoice(std::string_view what, std::string_view value, std::string_view choices) {
  return "unknown " + std::string(what) + " '" + ShownName(value) + "': " + std::string(choices);
}

void EndUnlessRun(std::string_view program, Action action, std::string_view error,
                  std::string_view help) {
  // The first three cases need no break because the functions they call never return.
  switch (action) {
    case Action::kHelp:
      ExitWithHelp(program, help);
    case Action::kVersion:
      ExitWithVersion(program);
    case Action::kUsageError:
      ExitWithUsageError(program, error);
    case Action::kRun:
      break;
  }
}

void ExitWithHelp(std::string_view program, std::string_view help) {
  ExitWithOutput(program, help);
}

void ExitWithVersion(std::string_view program) {
  ExitWithOutput(program, std::string(program) + " " + QUIRE_VERSION + "\n");
}

void ExitWithUsageError(std::string_view program, std::string_view message) {
  std::string text(program);
  text.append(": ").append(message).append("\nTry '").append(program);
  text.append(" --help' for more information.\n");
  // The result is ignored, as the status is 2 either way.
  WriteAll(STDERR_FILENO, text);
  Halt(2);
}

bool WriteStandardOutput(std::string_view program, std::string_view text) {
  // WriteAll gives 0 or an error number that strerror can name.
  const int error = WriteAll(STDOUT_FILENO, text);
  if (error == 0) return true;
  WriteAll(STDERR_FILENO, std::string(program) + ": cannot write: " + std::strerror(error) + "\n");
  return false;
}

}  // namespace command_line
