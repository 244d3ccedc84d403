// Runs the dump program of this test binary's profile and collects what it prints.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>

struct DumpResult {
  std::string out;
  int exit_code = -1;
};

// Runs "cd dir && quire-dump-<profile> args", so file names stay short (the 16-bit profile reads
// no more than 79 bytes of a name). command_tail is passed to the shell as it stands.
inline DumpResult RunDump(const std::string& dir, const std::string& command_tail,
                          bool with_stderr = false) {
  std::string command = "cd '" + dir + "' && '" QUIRE_DUMP "' " + command_tail;
  command += with_stderr ? " 2>&1" : " 2>/dev/null";
  DumpResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  int status = pclose(pipe);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}
