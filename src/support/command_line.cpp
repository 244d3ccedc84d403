/*
 * Both ends put out their text and then call Halt, which sets the exit status; help goes through
 * stdio and is flushed first, the error through WriteAll.
 */
#include "support/command_line.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/terminate.h"
#include "support/write_all.h"

void ExitWithHelp(std::string_view help) {
  std::fwrite(help.data(), 1, help.size(), stdout);
  std::fflush(stdout);
  Halt(0);
}

void ExitWithUsageError(std::string_view program, std::string_view message) {
  std::string text(program);
  text.append(": ").append(message).append("\nTry '").append(program);
  text.append(" --help' for more information.\n");
  WriteAll(STDERR_FILENO, text);
  Halt(2);
}
