// quire-browse's command line.
#pragma once

#include "support/command_line.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace browse {

struct BrowseCommandLine {
  using Action = command_line::Action;
  Action action = Action::kRun;
  std::string path = ".";
  std::uint32_t baud = 9600;  // play's first pace; 0: unpaced
  std::string error;          // kUsageError: one line, without the program's name
};

// Reads argv (argv[0] is the program) as every companion does (see support/command_line.h):
// [--baud N] [PATH], --help, --version.
BrowseCommandLine ParseBrowseCommandLine(int argc, char* const* argv);

// The help text, ending in a line break.
std::string_view BrowseHelp();

}  // namespace browse
