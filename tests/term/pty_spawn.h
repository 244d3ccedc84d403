// Starting a program on a fresh pseudo-terminal that becomes its controlling terminal, shared by
// the terminal tests and the player benchmark.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PtyChild {
  pid_t pid = -1;
  int master = -1;   // the terminal's side: read what the program writes, write what it reads
  int slave = -1;    // kept open by the caller, so the terminal's modes can be read after exit
  termios before{};  // the terminal's modes before the program started
};

// Starts argv[0] with exactly env as its environment, in a new session on a cols x rows pty, in
// cwd when it is not empty, with default signal actions and nothing blocked. pid is -1 when the
// pty cannot be had. cell_*_px: the window's cell in pixels, as a terminal that shows images says
// it (0: not said).
PtyChild SpawnInPty(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    int cols, int rows, const std::string& cwd = "", int cell_width_px = 0,
                    int cell_height_px = 0);

// The environment of a program under test: a terminal of known kind, COLORTERM when given, and
// nothing from the test's own desktop but the sanitizers' options and HOME.
std::vector<std::string> ProgramEnvironment(const std::optional<std::string>& colour_term);

// Writes all of bytes to the pty's side fd, waiting while it is full; gives up on another error.
void WriteAll(int fd, std::string_view bytes);

// Reads all that the pty's side fd (non-blocking) holds now. A read there finds nothing only
// after the kernel has handed over every byte still on its way, so once the program has ended
// this is the rest of what it wrote, with no quiet spell waited for.
std::string ReadWhatIsThere(int fd);

// Whether pid runs the program at path and sleeps in poll, as a program idle in its loop does (in
// the background that loop only looks whether the terminal is its own again, or gone).
bool IdleInPoll(pid_t pid, const std::string& path);
