// A program kept running in a pseudo-terminal while a test types keys, resizes the terminal and
// reads what libvterm shows at each step.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty_terminal.h"

namespace term {

// The Esc key when the test types on at once. ESC alone is the Esc key only once nothing follows
// it for a moment: ESC then Enter is Alt-Enter to a program that reads them together, as one kept
// from running on a busy machine does however long the test waited between them. A focus report
// right behind the ESC (ESC [ I, which a terminal may send at any time and the programs ignore)
// makes it the Esc key however the program reads the bytes.
inline constexpr std::string_view kEscThenMore = "\x1b\x1b[I";

class Session {
 public:
  // Starts argv on a cols x rows terminal that already shows screen (the cursor where those
  // bytes leave it).
  Session(const std::vector<std::string>& argv, int cols, int rows, std::string_view screen,
          const std::string& cwd, std::optional<std::string> colour_term = "truecolor");
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Started() const { return pid_ > 0; }

  // Reads the program's output until test holds for the screen, or timeout passes; answers
  // whether it held.
  bool WaitFor(const std::function<bool(const Terminal&)>& test,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads until nothing has come for quiet_ms, or for quiet_ms at most.
  void Settle(int quiet_ms = 150);
  // Types bytes.
  void Send(std::string_view bytes);
  // Types bytes and waits until the program has read them (its count of bytes read, in /proc,
  // has grown by as many: for a program that reads nothing else meanwhile), then reads all it
  // wrote until then, so that what it draws from here on was drawn after it had the bytes.
  bool SendAndWaitRead(std::string_view bytes,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Changes the terminal's size; the program hears of it (SIGWINCH). The screen model starts
  // afresh at the new size, as the program must draw everything again.
  void Resize(int cols, int rows);
  // Sends a signal to the program.
  void Signal(int sig);
  // Waits for the program's end and reads the rest of its output; false on timeout (the
  // program is then killed).
  bool WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  const Terminal& Screen() const { return *terminal_; }
  const std::string& Output() const { return output_; }
  // Bytes written since the last call.
  std::string TakeOutput();

  bool exited = false;
  int exit_code = -1;
  int signal = 0;
  // The most memory the program had resident at once, in KiB, once WaitExit has seen it end.
  long peak_kib = 0;
  termios before{};
  termios after{};
  bool ModesRestored() const;

 private:
  // Reads what is there within wait_ms; true when something came.
  bool Pump(int wait_ms);
  // Reads all the program has written so far (once it has ended: all it wrote).
  void Drain();
  // The bytes the program has read so far (rchar in /proc/PID/io), -1 when unknown.
  long long BytesRead() const;

  std::unique_ptr<Terminal> terminal_;
  std::string output_;
  std::size_t taken_ = 0;
  pid_t pid_ = -1;
  int master_ = -1, slave_ = -1;
  bool reaped_ = false;
};

}  // namespace term
