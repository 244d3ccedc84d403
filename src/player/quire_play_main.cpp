// quire-play: plays ANSI art files one after the other, as zoetrope does, with what the peers
// offer besides: the pace of a serial line, iCE colours (as SAUCE asks, or as told), and the
// byte stream itself when standard output is not a terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/tty_sink.h"
#include "console/tty_state.h"
#include "formats/sauce.h"
#include "formats/sauce_info.h"
#include "player/interpreter.h"
#include "player/pacer.h"
#include "player/play_file.h"
#include "player/play_options.h"
#include "profile.h"
#include "support/command_line.h"
#include "support/terminate.h"
#include "support/write_all.h"

namespace {

constexpr std::string_view kProgram = "quire-play";

void WriteStderr(std::string_view text) {
  WriteAll(STDERR_FILENO, text);
}

// A file that could be read when play began but not when its turn came. The message waits in a
// fixed buffer for an exit procedure registered before the console's, so it is written after the
// terminal has been put back, on every way out.
char late_report[4096];
std::size_t late_report_size = 0;

void AddLateReport(std::string_view line) {
  const std::size_t n = std::min(line.size(), sizeof late_report - late_report_size);
  std::copy_n(line.data(), n, late_report + late_report_size);
  late_report_size += n;
}

void WriteLateReport() {
  WriteStderr(std::string_view(late_report, late_report_size));
}

std::chrono::nanoseconds MonotonicNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Sleeps until the monotonic clock reads at least until; signals that return (a resize, a
// continue after a stop) do not cut the wait short.
void SleepUntil(std::chrono::nanoseconds until) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(until.count() / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(until.count() % 1'000'000'000);
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// The bytes the player would send to a terminal, for a pipe or a file: the colour depth the
// environment announces, no bell, through a buffer that the console's held output fills.
class StreamSink : public console::Sink {
 public:
  explicit StreamSink(int fd)
      : fd_(fd), true_colour_(console::TrueColourAnnounced(std::getenv("COLORTERM"))) {}
  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        WriteStderr(std::string(kProgram) + ": cannot write: " + std::strerror(errno) + "\n");
        Halt(1);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  bool TrueColour() const override { return true_colour_; }
  bool BellAvailable() const override { return false; }

 private:
  int fd_;
  bool true_colour_;
};

// Where a SAUCE record and the most comment lines it can announce lie: the file's last bytes.
constexpr std::size_t kSauceTail = 128 + 5 + 255 * 64;
// How far a stream (a pipe, a device) is read for its record, as quire-convert reads an input:
// past it, /dev/zero and its kind are refused by name instead of read for ever.
constexpr std::uint64_t kStreamLimit = std::uint64_t{64} << 20;

// The last bytes of what fd holds, where its SAUCE record would be: read in place from a
// regular file of any size, kept while a stream is read to its end. false with why in error.
bool ReadTail(int fd, std::vector<std::uint8_t>& tail, std::string& error) {
  tail.clear();
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t size = std::min<off_t>(st.st_size, kSauceTail);
    tail.resize(static_cast<std::size_t>(size));
    const ssize_t n = ::pread(fd, tail.data(), tail.size(), st.st_size - size);
    if (n == static_cast<ssize_t>(tail.size())) return true;
    error = std::strerror(n < 0 ? errno : EIO);
    return false;
  }
  std::uint8_t buffer[1 << 16];
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error = std::strerror(errno), false;
    if (n == 0) return true;
    total += static_cast<std::uint64_t>(n);
    if (total > kStreamLimit) {
      error = "larger than the input limit of " + std::to_string(kStreamLimit >> 20) + " MiB";
      return false;
    }
    tail.insert(tail.end(), buffer, buffer + n);
    if (tail.size() > 2 * kSauceTail)
      tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(kSauceTail));
  }
}

// Whether the file's SAUCE record asks for iCE colours. Only a regular file's end is read;
// standard input and other streams that cannot seek have none to give before they are played.
bool SauceAsksForIce(const std::string& name) {
  if (name == "-") return false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ice = false;
  std::vector<std::uint8_t> tail;
  std::string error;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadTail(fd, tail, error)) {
    const formats::SauceSplit split = formats::ReadSauce(tail);
    ice = split.sauce && split.sauce->Ice();
  }
  ::close(fd);
  return ice;
}

// --info: each file's SAUCE fields, a header naming the file when there are several.
int PrintInfo(const std::vector<std::string>& files) {
  int status = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    std::vector<std::uint8_t> bytes;
    std::string error;
    const int fd = file == "-" ? ::dup(STDIN_FILENO) : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0)
      error = std::strerror(errno);
    else if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
      error = std::strerror(EISDIR);
    else
      ReadTail(fd, bytes, error);
    if (fd >= 0) ::close(fd);
    if (!error.empty()) {
      WriteStderr(std::string(kProgram) + ": " + player::Printable(file) + ": " + error + "\n");
      status = 1;
      continue;
    }
    const formats::SauceSplit split = formats::ReadSauce(bytes);
    std::string text = formats::SauceInfo(split.sauce ? &*split.sauce : nullptr);
    if (files.size() > 1) text = (i > 0 ? "\n" : "") + player::Printable(file) + ":\n" + text;
    if (!command_line::WriteStandardOutput(kProgram, text)) return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  InstallFaultHandlers();
  // A reader that has gone (`| head`) makes a failed write, said as quire-convert says it.
  ::signal(SIGPIPE, SIG_IGN);
  const player::ParsedCommandLine command = player::ParsePlayCommandLine(argc, argv);
  command_line::EndUnlessRun(kProgram, command.action, command.error, player::PlayHelp());
  const player::PlayOptions& options = command.options;
  if (options.info) Halt(PrintInfo(options.files));

  // Every file is looked at before the terminal is touched, so a mistyped name costs nothing.
  bool unreadable = false;
  for (const std::string& file : options.files) {
    const std::string problem = player::FileProblem(file);
    if (problem.empty()) continue;
    WriteStderr(std::string(kProgram) + ": " + player::Printable(file) + ": " + problem + "\n");
    unreadable = true;
  }
  if (unreadable) Halt(1);

  // A terminal gets the picture played; anything else gets the bytes that would be sent to an
  // 80 x 25 terminal, for a pager or a file.
  const bool to_terminal = ::isatty(STDOUT_FILENO) == 1;
  std::optional<StreamSink> stream_sink;
  std::optional<console::Console> stream_console;
  console::Console* console_ptr = nullptr;
  if (to_terminal) {
    AddExitProc(WriteLateReport);
    // A terminal closed under the player ends it without a fault report.
    console::tty::SetQuietLoss();
    console_ptr = &console::StartConsole(80, {profile::kBreakChecking, profile::kBellNeedsDesktop});
    // Unlike zoetrope, the companion gives the terminal back with its cursor showing.
    console_ptr->ShowCursorAtEnd();
  } else {
    stream_sink.emplace(STDOUT_FILENO);
    stream_console.emplace(*stream_sink, 80, 25);
    console_ptr = &*stream_console;
  }
  console::Console& console = *console_ptr;

  std::optional<player::Pacer> pacer;
  if (options.baud != 0) pacer.emplace(options.baud);
  // Without a pace nothing waits between bytes, so each buffer read goes out in one write (the
  // same bytes as one write per byte); with one, every byte leaves when it is due.
  player::ReadPlan plan;
  plan.dash_is_stdin = true;
  if (!pacer) {
    plan.buffer_size = 1 << 16;
    plan.after_buffer = [&console] {
      console.HoldOutput(false);
      console.HoldOutput(true);
    };
    console.HoldOutput(true);
  }
  int exit_code = 0;
  for (const std::string& file : options.files) {
    console.SetIceColours(options.ice || (!options.no_ice && SauceAsksForIce(file)));
    // Each file starts as a fresh zoetrope would: the light grey of a new console, a cleared
    // screen, the interpreter in its ground state.
    console.ConsoleAttr() = 0x07;
    console.ConsoleClear();
    console.ConsoleHideCursor();
    player::Interpreter interpreter(console, player::LineFeed::kNewLine);
    const bool opened = player::PlayFile(
        file,
        [&](std::uint8_t b) {
          if (pacer) {
            const std::chrono::nanoseconds now = MonotonicNow();
            const std::chrono::nanoseconds wait = pacer->Next(now);
            if (wait > std::chrono::nanoseconds::zero()) SleepUntil(now + wait);
          }
          interpreter.PlayByte(b);
        },
        {}, plan);
    if (!opened) {
      const std::string line =
          std::string(kProgram) + ": " + player::Printable(file) + ": could no longer be opened\n";
      if (to_terminal)
        AddLateReport(line);
      else
        WriteStderr(line);
      exit_code = 1;
    }
  }
  console.HoldOutput(false);
  // A stream ends as the terminal is handed back: plain colours, autowrap on, the cursor shown.
  if (stream_sink) stream_sink->Write("\x1b[0m\x1b[?7h\x1b[?25h");
  Halt(exit_code);
}
