// The command line of quire-play: options, file names, and the messages for what is wrong.
#pragma once

#include "support/command_line.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace player {

struct PlayOptions {
  std::uint32_t baud = 0;  // 0: no pacing
  bool ice = false;        // --ice: bit 7 is a bright background whatever SAUCE says
  bool no_ice = false;     // --no-ice: bit 7 blinks whatever SAUCE says (the last of the two wins)
  bool info = false;       // --info: print each file's SAUCE fields instead of playing
  std::vector<std::string> files;
};

struct ParsedCommandLine {
  using Action = command_line::Action;
  Action action = Action::kRun;
  PlayOptions options;
  std::string error;  // kUsageError: one line, without the program's name
};

// Reads argv (argv[0] is the program) as every companion does (see support/command_line.h).
ParsedCommandLine ParsePlayCommandLine(int argc, char* const* argv);

// The help text, ending in a line break.
std::string_view PlayHelp();

// Why a file cannot be played (it cannot be opened for reading, or it is a directory), or empty
// when it can. "-" is standard input.
std::string FileProblem(const std::string& name);

// A file name fit for a message on the terminal: control codes (C0, DEL and C1, raw or as UTF-8)
// and malformed UTF-8 become \xNN, so no name can act on the terminal.
std::string Printable(std::string_view name);

}  // namespace player
