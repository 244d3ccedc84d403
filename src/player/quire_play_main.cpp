// quire-play: plays ANSI art files one after the other, as zoetrope does, with what the peers
// offer besides: the pace of a serial line and iCE colours.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "player/interpreter.h"
#include "player/pacer.h"
#include "player/play_file.h"
#include "player/play_options.h"
#include "support/terminate.h"

namespace {

constexpr std::string_view kProgram = "quire-play";

void WriteStderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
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

[[noreturn]] void UsageError(const std::string& message) {
  WriteStderr(std::string(kProgram) + ": " + message + "\nTry '" + std::string(kProgram) +
              " --help' for more information.\n");
  Halt(2);
}

}  // namespace

int main(int argc, char** argv) {
  InstallFaultHandlers();
  const player::ParsedCommandLine command = player::ParsePlayCommandLine(argc, argv);
  switch (command.action) {
    case player::ParsedCommandLine::Action::kHelp:
      std::fwrite(player::PlayHelp().data(), 1, player::PlayHelp().size(), stdout);
      Halt(0);
    case player::ParsedCommandLine::Action::kUsageError:
      UsageError(command.error);
    case player::ParsedCommandLine::Action::kPlay:
      break;
  }
  const player::PlayOptions& options = command.options;

  // Every file is looked at before the terminal is touched, so a mistyped name costs nothing.
  bool unreadable = false;
  for (const std::string& file : options.files) {
    const std::string problem = player::FileProblem(file);
    if (problem.empty()) continue;
    WriteStderr(std::string(kProgram) + ": " + player::Printable(file) + ": " + problem + "\n");
    unreadable = true;
  }
  if (unreadable) Halt(1);

  AddExitProc(WriteLateReport);
  console::Console& console = console::StartConsole(80);
  console.SetIceColours(options.ice);
  // Unlike zoetrope, the companion gives the terminal back with its cursor showing.
  console.ShowCursorAtEnd();

  std::optional<player::Pacer> pacer;
  if (options.baud != 0) pacer.emplace(options.baud);
  int exit_code = 0;
  for (const std::string& file : options.files) {
    // Each file starts as a fresh zoetrope would: the light grey of a new console, a cleared
    // screen, the interpreter in its ground state.
    console.ConsoleAttr() = 0x07;
    console.ConsoleClear();
    console.ConsoleHideCursor();
    player::Interpreter interpreter(console);
    const bool opened = player::PlayFile(file, [&](std::uint8_t b) {
      if (pacer) {
        const std::chrono::nanoseconds now = MonotonicNow();
        const std::chrono::nanoseconds wait = pacer->Next(now);
        if (wait > std::chrono::nanoseconds::zero()) SleepUntil(now + wait);
      }
      interpreter.PlayByte(b);
    });
    if (!opened) {
      AddLateReport(std::string(kProgram) + ": " + player::Printable(file) +
                    ": could no longer be opened\n");
      exit_code = 1;
    }
  }
  Halt(exit_code);
}
