// The two early ends every companion program's command line can have.
#pragma once

#include <string_view>

// Prints the help on standard output and ends with status 0.
[[noreturn]] void ExitWithHelp(std::string_view help);

// Names what is wrong with the command line on standard error, points at --help and ends with
// status 2.
[[noreturn]] void ExitWithUsageError(std::string_view program, std::string_view message);
